#include "utils/multipart_form.h"

#include "utils/app_error.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QHttpPart>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <algorithm>
#include <utility>

namespace {

// Quotes, CR and LF would end the disposition parameter early; browsers write them
// percent-encoded, as the HTML form encoding says.
QByteArray dispositionParam(const QByteArray &text) {
    QByteArray out;
    for (const char c : text) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

} // namespace

MultipartForm::MultipartForm() {
    QByteArray random(16, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(random.data()), 4);
    m_boundary = "----zvr" + random.toHex();
}

MultipartForm::MultipartForm(QByteArray boundary) : m_boundary(std::move(boundary)) {}

void MultipartForm::addField(const QByteArray &name, const QString &value) {
    m_parts += "--" + m_boundary + "\r\n";
    m_parts += "Content-Disposition: form-data; name=\"" + dispositionParam(name) + "\"\r\n\r\n";
    m_parts += value.toUtf8() + "\r\n";
}

void MultipartForm::addFile(const QByteArray &name, const QString &fileName, const QByteArray &contentType,
                            const QByteArray &data) {
    m_parts += "--" + m_boundary + "\r\n";
    m_parts += "Content-Disposition: form-data; name=\"" + dispositionParam(name) + "\"; filename=\"" +
               dispositionParam(fileName.toUtf8()) + "\"\r\n";
    m_parts += "Content-Type: " + contentType + "\r\n\r\n";
    m_parts += data + "\r\n";
}

QByteArray MultipartForm::contentType() const {
    return "multipart/form-data; boundary=" + m_boundary;
}

QByteArray MultipartForm::body() const {
    return m_parts + "--" + m_boundary + "--\r\n";
}

QString uploadFileName(const QString &filePath) {
    const qsizetype cut =
        std::max(filePath.lastIndexOf(QLatin1Char('/')), filePath.lastIndexOf(QLatin1Char('\\')));
    return filePath.mid(cut + 1);
}

namespace {

/// A file read as the length it had when opened, never further: the form's length is announced
/// from it, and a file that grows meanwhile (a recording still written, a download) can neither
/// send more than its limit nor make the body disagree with its announced length.
class FixedLengthFile final : public QIODevice {
public:
    FixedLengthFile(const QString &path, QObject *parent) : QIODevice(parent), m_file(path) {}
    bool openAt(qint64 maxBytes) {
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        m_length = m_file.size();
        m_tooLarge = m_length > maxBytes;
        return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool tooLarge() const { return m_tooLarge; }
    qint64 size() const override { return m_length; }
    bool isSequential() const override { return false; }
    bool seek(qint64 position) override {
        return position <= m_length && m_file.seek(position) && QIODevice::seek(position);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 left = m_length - m_file.pos();
        if (left <= 0)
            return 0;
        return m_file.read(data, std::min(maxSize, left));
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_length = 0;
    bool m_tooLarge = false;
};

} // namespace

std::shared_ptr<QHttpMultiPart> streamedForm(const QList<std::pair<QByteArray, QString>> &fields,
                                             const QByteArray &fileField, const QString &fileName,
                                             const QByteArray &contentType, const QString &filePath,
                                             qint64 maxFileBytes) {
    auto form = std::make_shared<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    // A boundary of letters and digits only, which the content type carries without quotes.
    form->setBoundary(MultipartForm().boundary());
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" + dispositionParam(name) + "\"");
        part.setBody(value.toUtf8());
        form->append(part);
    }
    auto *file = new FixedLengthFile(filePath, form.get());
    if (!file->openAt(maxFileBytes))
        throw AppError(QStringLiteral("Fichier illisible : %1").arg(uploadFileName(filePath)));
    // Checked again on the file as it is sent: it may have grown since it was picked.
    if (file->tooLarge())
        throw AppError(QStringLiteral("Fichier trop volumineux : %1").arg(uploadFileName(filePath)));
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=\"" + dispositionParam(fileField) +
                                                 "\"; filename=\"" + dispositionParam(fileName.toUtf8()) +
                                                 "\"");
    part.setRawHeader("Content-Type", contentType);
    part.setBodyDevice(file);
    form->append(part);
    return form;
}
