#include "support/test_support.h"
#include "utils/app_error.h"
#include "utils/multipart_form.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace {

class StreamedFormTest : public SiteTest {
protected:
    QString writeFile(const QString &name, const QByteArray &bytes) {
        QFile file(tempDir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
};

// The limit holds on the file as it leaves, not only as it was picked: a file that grew meanwhile
// (a recording still written, a download under way) is refused, or sent as long as it was.
TEST_F(StreamedFormTest, AFileIsSentAsLongAsItWasOpenedAndNeverPastItsLimit) {
    const QByteArray first(3000, 'a');
    const QString path = writeFile(QStringLiteral("voix.wav"), first);

    EXPECT_APP_ERROR(streamedForm({}, "audio", "voix.wav", "audio/wav", path, first.size() - 1),
                     QStringLiteral("Fichier trop volumineux : voix.wav"));

    std::shared_ptr<QHttpMultiPart> form =
        streamedForm({}, "audio", "voix.wav", "audio/wav", path, first.size());
    {
        QFile grow(path);
        ASSERT_TRUE(grow.open(QIODevice::Append));
        grow.write(QByteArray(5000, 'b'));
    }
    site->script("POST", "/envoi", SiteReply::json(QJsonObject{{"ok", true}}));
    QNetworkAccessManager client;
    QNetworkRequest request(QUrl(site->origin() + "/envoi"));
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + form->boundary());
    std::unique_ptr<QNetworkReply> reply(client.post(request, form.get()));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    const auto received = site->requestsTo("/envoi");
    ASSERT_EQ(received.size(), 1);
    const SitePart *part = received[0].part("audio");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->data, first);
}

} // namespace
