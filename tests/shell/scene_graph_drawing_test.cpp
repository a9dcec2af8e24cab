#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

// The client draws with Qt Quick's software scene graph where OpenGL has no GPU: the main screens
// must look the same there as with OpenGL. Each screen is rendered by the screenshot harness with
// both, in a private X server, and the two pictures compared block by block: glyph edges differ
// (the two draw text their own ways), a missing picture, frame or shadow fills blocks.

namespace {

/// A private X server; it picks a free display number itself and tells it.
class PrivateDisplay {
public:
    PrivateDisplay() {
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return;
        // The number comes once the server accepts connections.
        while (!m_server.canReadLine() && m_server.waitForReadyRead(30000)) {
        }
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = QLatin1Char(':') + QString::fromLatin1(number);
    }
    ~PrivateDisplay() {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

struct Screen {
    const char *name;
    const char *theme;
    int width;
};

QImage render(const QString &display, const Screen &screen, bool software, const QString &out, QString &log) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QSG_RHI_BACKEND"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
    if (software)
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral(ZVR_SCREENSHOT_TOOL),
               {QString::fromLatin1(screen.name), QString::fromLatin1(screen.theme),
                QString::number(screen.width), out});
    if (!tool.waitForFinished(150000)) {
        tool.kill();
        tool.waitForFinished();
    }
    log = QString::fromUtf8(tool.readAll());
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

/// Where two pictures of the same screen part ways: the share of their 16 × 16 blocks in which more
/// than a third of the pixels differ by more than 48 in a channel, and the first such block.
struct Parting {
    double blockShare = 1;
    QRect firstBlock;
};

Parting compare(const QImage &a, const QImage &b) {
    constexpr int kBlock = 16;
    constexpr int kChannelStep = 48;
    Parting parting;
    if (a.size() != b.size() || a.isNull())
        return parting;
    int blocks = 0;
    int parted = 0;
    for (int top = 0; top < a.height(); top += kBlock) {
        for (int left = 0; left < a.width(); left += kBlock) {
            const QRect block = QRect(left, top, kBlock, kBlock).intersected(a.rect());
            int differing = 0;
            for (int y = block.top(); y <= block.bottom(); ++y) {
                const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
                const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
                for (int x = block.left(); x <= block.right(); ++x) {
                    const int step = std::max({std::abs(qRed(lineA[x]) - qRed(lineB[x])),
                                               std::abs(qGreen(lineA[x]) - qGreen(lineB[x])),
                                               std::abs(qBlue(lineA[x]) - qBlue(lineB[x]))});
                    differing += step > kChannelStep;
                }
            }
            ++blocks;
            if (differing * 3 > block.width() * block.height()) {
                if (parted++ == 0)
                    parting.firstBlock = block;
            }
        }
    }
    parting.blockShare = double(parted) / blocks;
    return parting;
}

TEST(SceneGraphDrawing, TheSoftwareSceneGraphDrawsTheMainScreensAsOpenGlDoes) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The start page signed out, a busy text channel (a video card in its frame, the hovered
    // message's toolbar) and its pinned messages (a picture in its frame), the panels the toolkit
    // raises (the pinned messages' dialog, the toolbox menu) in both themes. Screens with a GIF would
    // catch it at any of its frames.
    const Screen screens[] = {
        {"home", "light", 1280},
        {"view-text-channel", "dark", 1280},
        {"view-text-channel", "light", 900},
        {"hub-server", "dark", 1280},
        {"hub-narrow-dms", "light", 900},
        {"view-text-channel+pinned", "light", 1280},
        {"view-text-channel+pinned", "dark", 900},
        {"menu", "light", 1280},
        {"menu", "dark", 900},
    };
    for (const Screen &screen : screens) {
        SCOPED_TRACE(std::string(screen.name) + " " + screen.theme);
        const QString base = out.filePath(QString::fromLatin1(screen.name) + QLatin1Char('-'));
        QString glLog;
        QString softwareLog;
        const QImage gl = render(display.name(), screen, false, base + QStringLiteral("opengl.png"), glLog);
        const QImage software =
            render(display.name(), screen, true, base + QStringLiteral("software.png"), softwareLog);
        ASSERT_FALSE(gl.isNull()) << glLog.toStdString();
        ASSERT_FALSE(software.isNull()) << softwareLog.toStdString();
        ASSERT_EQ(gl.size(), software.size());
        const Parting parting = compare(gl, software);
        EXPECT_LT(parting.blockShare, 0.002)
            << "first block apart at " << parting.firstBlock.x() << "," << parting.firstBlock.y();
    }
}

} // namespace
