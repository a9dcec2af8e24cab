#pragma once

#include <QByteArray>
#include <QString>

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

/// The whole content of a local file to upload. Throws AppError when it cannot be read.
QByteArray readUploadFile(const QString &filePath);
