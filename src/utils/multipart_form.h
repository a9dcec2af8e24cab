#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <utility>

class QHttpMultiPart;

/// A multipart/form-data body: text fields and file parts in the order added.
class MultipartForm {
public:
    /// A form with a random boundary.
    MultipartForm();
    explicit MultipartForm(QByteArray boundary);

    void addField(const QByteArray &name, const QString &value);
    void addFile(const QByteArray &name, const QString &fileName, const QByteArray &contentType,
                 const QByteArray &data);

    const QByteArray &boundary() const { return m_boundary; }
    /// "multipart/form-data; boundary=…"
    QByteArray contentType() const;
    /// The whole body, closing delimiter included.
    QByteArray body() const;

private:
    QByteArray m_boundary;
    QByteArray m_parts;
};

/// The last segment of a local path, split at either separator: an upload names the file, never the
/// folders it sits in on the member's machine.
QString uploadFileName(const QString &filePath);

/// A multipart/form-data body of text fields and one file part whose content is read from disk as
/// the request sends it, a piece at a time: an upload never holds the whole file in memory. The file
/// is sent as long as it was when opened, and no longer than `maxFileBytes`. Throws AppError when the
/// file cannot be opened or is over that limit.
std::shared_ptr<QHttpMultiPart> streamedForm(const QList<std::pair<QByteArray, QString>> &fields,
                                             const QByteArray &fileField, const QString &fileName,
                                             const QByteArray &contentType, const QString &filePath,
                                             qint64 maxFileBytes);
