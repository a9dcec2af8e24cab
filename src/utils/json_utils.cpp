/*
 * Encodes and decodes JSON values, keeps object members in a chosen order and converts loosely
 * typed values to integers, texts and flags. OrderedJsonObject stores each member as finished JSON
 * text, which Json::encode makes on insertion and Json::decode reads again on demand. Where the
 * order of a received text matters, Qt first parses it and KeyScanner then walks the same bytes
 * for the keys alone. The scanner checks little by itself, so it must be given text that Qt has
 * accepted.
 */
#include "utils/json_utils.h"

#include "utils/app_error.h"
#include "utils/json_key_order.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Writes one JSON string literal. QJsonDocument only serialises arrays and objects, so a scalar is
// wrapped in an array and unwrapped again.
QByteArray encodeScalar(const QJsonValue &value) {
    // Compact output has no blanks or line end, so cutting one byte from each side is exact: ["a"]
    // becomes "a" with its quotes.
    QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// A minimal scanner over a JSON text that has already been validated, used only to recover the
// order of keys (QJsonObject sorts them).
class KeyScanner {
public:
    // The text is held by reference and must outlive the scanner. Scanning moves one position
    // forward, so a scanner serves for one request.
    explicit KeyScanner(const QByteArray &text) : m_text(text) {}

    // Repeated keys are listed each time they occur; decodeObjectInOrder drops the later ones.
    std::optional<QList<QString>> topLevelKeys() {
        skipBlanks();
        if (!take('{'))
            return std::nullopt;
        QList<QString> keys;
        skipBlanks();
        if (take('}'))
            return keys;
        while (true) {
            skipBlanks();
            auto key = readString();
            if (!key)
                return std::nullopt;
            keys.append(*key);
            skipBlanks();
            if (!take(':'))
                return std::nullopt;
            if (!skipValue())
                return std::nullopt;
            skipBlanks();
            if (take(','))
                continue;
            if (take('}'))
                return keys;
            return std::nullopt;
        }
    }

    /// The keys of the object at the scanner's place, or of the object that `path` leads to from it;
    /// a repeated key keeps its first place, and a repeated step is followed into its last value, as
    /// Qt's reader keeps the last.
    std::optional<QList<QString>> keysAt(QStringList path) {
        skipBlanks();
        if (!take('{'))
            return std::nullopt;
        QList<QString> keys;
        // The place of the value to descend into, or -1 while the first step of the path has not
        // been met.
        qsizetype next = -1;
        skipBlanks();
        while (!take('}')) {
            skipBlanks();
            auto key = readString();
            if (!key)
                return std::nullopt;
            if (!keys.contains(*key))
                keys.append(*key);
            skipBlanks();
            if (!take(':'))
                return std::nullopt;
            skipBlanks();
            // Later matches overwrite the place, so the last value wins. For the path "a" in
            // {"a":{"x":1},"a":{"y":2}} the scan goes on into the second object and gives "y".
            if (!path.isEmpty() && *key == path.first())
                next = m_pos;
            if (!skipValue())
                return std::nullopt;
            skipBlanks();
            if (!take(',') && peek() != '}')
                return std::nullopt;
        }
        if (path.isEmpty())
            return keys;
        if (next < 0)
            return std::nullopt;
        // The whole object has been read by now, so the scanner goes back to the remembered value.
        // If that is not an object, the next call fails at its opening brace.
        m_pos = next;
        path.removeFirst();
        return keysAt(std::move(path));
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null byte stands for the end of the text, so take() fails there for any real character
    // without a check of its own.
    char peek() const { return atEnd() ? '\0' : m_text.at(m_pos); }
    bool take(char c) {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_pos;
    }
    // Works on bytes: in UTF-8 no byte of a multi-byte character equals a quote or a backslash.
    // The position ends up just after the closing quote.
    std::optional<QString> readString() {
        const qsizetype start = m_pos;
        if (!take('"'))
            return std::nullopt;
        while (!atEnd()) {
            const char c = m_text.at(m_pos++);
            if (c == '\\') {
                ++m_pos;
            } else if (c == '"') {
                // Let Qt unescape the literal.
                const QByteArray literal = "[" + m_text.mid(start, m_pos - start) + "]";
                const QJsonDocument doc = QJsonDocument::fromJson(literal);
                if (!doc.isArray())
                    return std::nullopt;
                return doc.array().at(0).toString();
            }
        }
        return std::nullopt;
    }
    // A string of a value is passed over without being unescaped: a reply holds thousands.
    bool skipString() {
        if (!take('"'))
            return false;
        while (!atEnd()) {
            const char c = m_text.at(m_pos++);
            if (c == '\\')
                ++m_pos;
            else if (c == '"')
                return true;
        }
        return false;
    }
    // Stops at the comma or closing bracket that follows the value and leaves it for the caller.
    // In [1,{"a":"]"}],"b" the first comma is at depth 1 and the quoted bracket is passed by
    // skipString, so the scan ends at the comma before "b". Brackets are counted but not matched
    // by kind.
    bool skipValue() {
        skipBlanks();
        int depth = 0;
        while (!atEnd()) {
            const char c = peek();
            if (c == '"') {
                if (!skipString())
                    return false;
            } else if (c == '{' || c == '[') {
                ++depth;
                ++m_pos;
            } else if (c == '}' || c == ']') {
                // This bracket closes the object that holds the value, not the value itself.
                if (depth == 0)
                    return true;
                --depth;
                ++m_pos;
            } else if (c == ',' && depth == 0) {
                return true;
            } else {
                ++m_pos;
            }
        }
        return depth == 0;
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
};

} // namespace

// Members go through insert, so a key repeated in the list keeps its first place and takes the
// last value.
OrderedJsonObject::OrderedJsonObject(std::initializer_list<Member> members) {
    for (const auto &[key, value] : members)
        insert(key, value);
}

// The key is looked for in a linear scan, as in contains and value, which suits small objects. An
// undefined value is stored as null.
OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const QJsonValue &value) {
    const QByteArray encoded = Json::encode(value);
    for (auto &member : m_members) {
        if (member.first == key) {
            member.second = encoded;
            return *this;
        }
    }
    m_members.append({key, encoded});
    return *this;
}

// The nested object is written out at once: later changes to it do not show here. Passing it as a
// QJsonObject to the other overload would sort its keys.
OrderedJsonObject &OrderedJsonObject::insert(const QString &key, const OrderedJsonObject &value) {
    const QByteArray encoded = value.toJson();
    for (auto &member : m_members) {
        if (member.first == key) {
            member.second = encoded;
            return *this;
        }
    }
    m_members.append({key, encoded});
    return *this;
}

bool OrderedJsonObject::contains(const QString &key) const {
    for (const auto &member : m_members) {
        if (member.first == key)
            return true;
    }
    return false;
}

// Decodes anew at each call. A nested ordered object comes back as a plain QJsonObject, with its
// keys sorted. A missing key gives Undefined, whereas a stored null gives Null.
QJsonValue OrderedJsonObject::value(const QString &key) const {
    for (const auto &member : m_members) {
        if (member.first == key)
            return Json::decode(member.second);
    }
    return QJsonValue(QJsonValue::Undefined);
}

QByteArray OrderedJsonObject::toJson() const {
    QByteArray out = "{";
    bool first = true;
    for (const auto &[key, encoded] : m_members) {
        if (!first)
            out += ',';
        first = false;
        // Keys are kept raw and need quoting and escaping here; the values are already JSON text
        // and are added as they are.
        out += encodeScalar(QJsonValue(key));
        out += ':';
        out += encoded;
    }
    out += '}';
    return out;
}

namespace Json {

QByteArray encode(const QJsonValue &value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    if (value.isUndefined())
        return "null";
    return encodeScalar(value);
}

// Qt supplies the values and the scanner only the order. {"b":1,"a":2,"b":3} scans as b, a, b and
// gives b=3, a=2.
std::optional<QList<std::pair<QString, QJsonValue>>> decodeObjectInOrder(const QByteArray &text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const auto keys = KeyScanner(text).topLevelKeys();
    QList<std::pair<QString, QJsonValue>> members;
    // Should the scanner fail on a text that Qt accepted, the members are still returned, in
    // QJsonObject's sorted order.
    if (!keys) {
        for (auto it = object.begin(); it != object.end(); ++it)
            members.append({it.key(), it.value()});
        return members;
    }
    QList<QString> seen;
    for (const QString &key : *keys) {
        if (seen.contains(key))
            continue;
        seen.append(key);
        members.append({key, object.value(key)});
    }
    return members;
}

// The text is not validated here, so the caller must have parsed it successfully before.
std::optional<QList<QString>> keysInOrder(const QByteArray &text, const QStringList &path) {
    return KeyScanner(text).keysAt(path);
}

QJsonValue decode(const QByteArray &text) {
    // Objects and lists, what replies almost always are, are read as they stand: a reply of many
    // megabytes is not copied to be wrapped.
    const qsizetype start =
        std::find_if_not(text.begin(), text.end(),
                         [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }) -
        text.begin();
    if (start < text.size() && (text.at(start) == '{' || text.at(start) == '[')) {
        QJsonParseError direct{};
        const QJsonDocument doc = QJsonDocument::fromJson(text, &direct);
        if (direct.error == QJsonParseError::NoError)
            return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        // The wrapped reading below words its errors the way callers know.
    }
    // Qt reads only arrays and objects at the top level; wrapping the text accepts every JSON value
    // and still rejects anything that is not exactly one value.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    // The size check refuses "1,2", which becomes a valid array of two once wrapped.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1 ||
        text.trimmed().isEmpty()) {
        // Blank text wraps into a valid empty array, so the reader has no error to quote and the
        // message is given here.
        const QString reason =
            text.trimmed().isEmpty() ? QStringLiteral("Unexpected end of input") : error.errorString();
        throw AppError(reason, AppError::Kind::Format);
    }
    return doc.array().at(0);
}

QString textOf(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Below 9.0e15, which is under 2^53, a double holds each whole number exactly and the cast
        // cannot overflow. So 3.0 prints as "3".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        // 17 significant digits are enough to read the same double back.
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(encode(value));
    }
    return {};
}

// Takes off the sign, then the 0x prefix, then checks the digits: "-0x1F" becomes "1F" in base 16,
// 31, and gives -31.
std::optional<qint64> parseInteger(const QString &text) {
    QString digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // toLongLong alone would also accept a sign or blanks, so "--5" and "- 5" are refused here.
    // Digits too large for qint64 fail in the conversion below.
    for (const QChar c : digits) {
        const bool ok = base == 10 ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                   : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return std::nullopt;
    }
    bool ok = false;
    const qint64 parsed = digits.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    return negative ? -parsed : parsed;
}

qint64 truncatedInt(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is a double; every double below it and at least -2^63 converts, toward zero.
    constexpr double kLimit = 9223372036854775808.0;
    // The largest qint64 is not a double and would round up to 2^63, so the comparison is with
    // 2^63 itself, which must not reach the cast.
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value < -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

qint64 intOf(const QJsonValue &value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return 0;
        // An integer the reader kept as such comes back whole, beyond a double's 53 bits.
        const qint64 integral = value.toInteger(std::numeric_limits<qint64>::min());
        // The lowest qint64 doubles as the mark for "not a whole number in range". A real value of
        // -2^63 also falls through, and truncatedInt gives the same result for it. 2.9 arrives
        // there too and becomes 2.
        if (integral != std::numeric_limits<qint64>::min())
            return integral;
        return truncatedInt(d);
    }
    if (!value.isString())
        return 0;
    // Texts are not truncated as numbers are: "12" gives 12, but "2.9" is no integer text and
    // gives 0.
    return parseInteger(value.toString()).value_or(0);
}

QList<QJsonObject> objects(const QJsonValue &list) {
    QList<QJsonObject> entries;
    if (!list.isArray())
        return entries;
    const QJsonArray array = list.toArray();
    entries.reserve(array.size());
    for (const QJsonValue &entry : array) {
        if (entry.isObject())
            entries.append(entry.toObject());
    }
    return entries;
}

// An empty object passes; null and a missing member fail like any other type.
QJsonObject requireObject(const QJsonValue &value, const QString &formatError) {
    if (!value.isObject())
        throw AppError(formatError);
    return value.toObject();
}

// Differs from textOf only for null and undefined, which become empty here instead of "null". The
// string "null" stays as it is.
QString text(const QJsonValue &value) {
    if (value.isNull() || value.isUndefined())
        return {};
    return textOf(value);
}

bool isTrue(const QJsonValue &value) {
    return value.isBool() && value.toBool();
}

// The comparison is exact: 2, "true" and " 1" all count as false.
bool isTruthy(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1.0;
    if (value.isString())
        return value.toString() == QLatin1String("1");
    return false;
}

// Stricter than isTruthy: neither true nor the text "1" counts.
bool isOne(const QJsonValue &value) {
    return value.isDouble() && value.toDouble() == 1.0;
}

} // namespace Json
