#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>

/// A JSON object that keeps its members in insertion order. Qt's QJsonObject sorts its keys, which
/// changes the bytes of request bodies and of the stored cookie jar; this one writes them as given.
class OrderedJsonObject {
public:
    using Member = std::pair<QString, QJsonValue>;

    OrderedJsonObject() = default;
    OrderedJsonObject(std::initializer_list<Member> members);

    /// Sets a member; a present key keeps its place and takes the new value.
    OrderedJsonObject &insert(const QString &key, const QJsonValue &value);
    /// Appends a nested ordered object as a member.
    OrderedJsonObject &insert(const QString &key, const OrderedJsonObject &value);
    bool contains(const QString &key) const;
    QJsonValue value(const QString &key) const;
    const QList<std::pair<QString, QByteArray>> &encodedMembers() const { return m_members; }
    bool isEmpty() const { return m_members.isEmpty(); }
    qsizetype size() const { return m_members.size(); }

    /// Compact JSON text, members in order.
    QByteArray toJson() const;

private:
    // Values are kept encoded so nested ordered objects survive as written.
    QList<std::pair<QString, QByteArray>> m_members;
};

namespace Json {

/// Compact JSON text of any value (a string, a number, an array, an object…).
QByteArray encode(const QJsonValue &value);

/// Decodes a JSON text whose top level is an object and gives its members in the order they stand in
/// the text; nothing when the text is not JSON or not an object. A repeated key keeps its first place
/// and its last value.
std::optional<QList<std::pair<QString, QJsonValue>>> decodeObjectInOrder(const QByteArray &text);

/// Decodes any JSON text (also a bare string, number, true, false or null). Throws AppError of kind
/// Format with the reader's message when the text is not JSON.
QJsonValue decode(const QByteArray &text);

/// The text form of a decoded value: a string as is, a number as the site would print it (3 for 3.0),
/// true/false, "null" for null; lists and objects as compact JSON.
QString textOf(const QJsonValue &value);

/// A whole integer text: optional blanks around, an optional sign, then decimal digits or 0x and
/// hexadecimal digits. Nothing when the text is anything else.
std::optional<qint64> parseInteger(const QString &text);

/// A finite double truncated toward zero, held to the range of qint64 (a cast of a value beyond it
/// is undefined behaviour); NaN gives 0.
qint64 truncatedInt(double value);

/// Lenient integer of a site reply: integers as they are, other numbers truncated toward zero, a
/// trimmed numeric text parsed as parseInteger does, anything else (none, flags, lists, objects) 0.
/// Numbers beyond the range of qint64 give its nearest end; infinities give 0.
qint64 intOf(const QJsonValue &value);

/// The object entries of a list, in order; a value that is not a list gives none, and entries that
/// are not objects are skipped.
QList<QJsonObject> objects(const QJsonValue &list);

/// The value as an object; anything else fails with AppError carrying `formatError`.
QJsonObject requireObject(const QJsonValue &value, const QString &formatError);

/// A missing or null member becomes the empty text; anything else its text form.
QString text(const QJsonValue &value);

/// A flag that counts only when it is exactly the JSON value true.
bool isTrue(const QJsonValue &value);
/// A flag that accepts true, the number 1 and the text "1".
bool isTruthy(const QJsonValue &value);
/// A flag that counts only when it is the number 1.
bool isOne(const QJsonValue &value);

} // namespace Json
