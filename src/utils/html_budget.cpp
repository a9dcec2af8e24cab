#include "utils/html_budget.h"

#include "utils/html_tag_rules.h"

#include <QHash>
#include <QStringView>
#include <initializer_list>
#include <vector>

namespace HtmlBudget {

namespace {

/// How far down the stack of open elements one search looks: a search of the whole stack at every
/// tag is what made the parser quadratic.
constexpr int kMaxSearch = 256;
/// Formatting elements the parser would open again in each new block (its "active formatting
/// elements" after the last marker); more inline tags are left out.
constexpr int kMaxFormatting = 12;
/// Copies of formatting elements the parser may make in all (each block of text that follows a run
/// of unclosed inline tags gets one of each).
constexpr qsizetype kMaxReopened = 20000;

using namespace HtmlTagRules;

bool isSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\f' || u == '\r';
}

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode() | 0x20;
    return u >= 'a' && u <= 'z';
}

QChar asciiLower(QChar c) {
    const char16_t u = c.unicode();
    return u >= 'A' && u <= 'Z' ? QChar(char16_t(u | 0x20)) : c;
}

/// One element the parser would hold open.
struct Open {
    QString name;
    unsigned flags = 0;
    bool written = false;  ///< its tags reach the parser
    qint64 formatting = 0; ///< its entry among the formatting elements, 0 for none
    qsizetype count = 1;   ///< alike elements left out, nested in each other
};

/// One entry of the formatting elements the parser would reopen: an element (its tag and attributes
/// as the key) or a marker.
struct FormattingEntry {
    qint64 serial = 0; ///< 0 for a marker
    QString name;
    QString key; ///< the name and the whole tag: the parser keeps three entries alike at most
    bool open = false;
};

const QString kParagraph = QStringLiteral("p");
const QString kTable = QStringLiteral("table");

class Scanner {
public:
    explicit Scanner(const QString &html) : m_html(html), m_length(html.size()) {}

    QString run() {
        qsizetype at = 0;
        while (at < m_length) {
            const qsizetype next = m_html.indexOf(QLatin1Char('<'), at);
            const qsizetype textEnd = next < 0 ? m_length : next;
            if (textEnd > at && !text(at, textEnd))
                return finish();
            if (next < 0)
                break;
            at = markup(next);
            if (at < 0)
                return finish();
        }
        return finish();
    }

private:
    // --- output: the input itself until something changes, then a copy ---

    void replace(qsizetype from, qsizetype to, QStringView with) {
        if (!m_changed) {
            m_changed = true;
            m_out.reserve(m_length + 64);
        }
        m_out.append(QStringView(m_html).mid(m_copied, from - m_copied));
        m_out.append(with);
        m_copied = to;
    }

    QString finish() {
        if (m_cutAt >= 0)
            replace(m_cutAt, m_length, u"…");
        if (!m_changed)
            return m_html;
        m_out.append(QStringView(m_html).mid(m_copied));
        return std::move(m_out);
    }

    /// Marks the cut when [from, to) passes the size budget; true when it does.
    bool cutsAt(qsizetype from, qsizetype to) {
        if (to <= kMaxLength)
            return false;
        m_cutAt = from;
        return true;
    }

    /// A text run; false once the budget cuts it.
    bool text(qsizetype from, qsizetype to) {
        if (cutsAt(from, to)) {
            qsizetype cut = std::max(from, kMaxLength);
            if (cut > from && m_html.at(cut - 1).isHighSurrogate())
                --cut;
            // Not inside a character reference: it would read as its raw letters.
            for (qsizetype i = cut - 1; i >= std::max(from, cut - 40); --i) {
                if (m_html.at(i) == QLatin1Char(';'))
                    break;
                if (m_html.at(i) == QLatin1Char('&')) {
                    cut = i;
                    break;
                }
            }
            m_cutAt = cut;
            to = cut;
        }
        bool visible = false;
        for (qsizetype i = from; i < to && !visible; ++i)
            visible = !isSpace(m_html.at(i));
        if (to > from) {
            reconstruct(from);
            m_textSinceBreak = m_textSinceBreak || visible;
        }
        return m_cutAt < 0;
    }

    /// The markup at `at` (a '<'); gives where scanning goes on, or -1 once the budget cuts.
    qsizetype markup(qsizetype at) {
        const QChar next = at + 1 < m_length ? m_html.at(at + 1) : QChar();
        if (next == QLatin1Char('!') || next == QLatin1Char('?'))
            return comment(at);
        if (next == QLatin1Char('/')) {
            if (at + 2 < m_length && isAsciiLetter(m_html.at(at + 2)))
                return tag(at, true);
            return comment(at);
        }
        if (isAsciiLetter(next))
            return tag(at, false);
        // A '<' that starts no markup is text.
        return text(at, at + 1) ? at + 1 : -1;
    }

    qsizetype comment(qsizetype at) {
        qsizetype end;
        QStringView rest = QStringView(m_html).mid(at);
        if (rest.startsWith(u"<!--")) {
            if (rest.startsWith(u"<!-->"))
                end = at + 5;
            else if (rest.startsWith(u"<!--->"))
                end = at + 6;
            else {
                const qsizetype close = m_html.indexOf(QLatin1String("-->"), at + 4);
                end = close < 0 ? m_length : close + 3;
            }
        } else if (m_foreign > 0 && rest.startsWith(u"<![CDATA[")) {
            const qsizetype close = m_html.indexOf(QLatin1String("]]>"), at + 9);
            end = close < 0 ? m_length : close + 3;
        } else {
            const qsizetype close = m_html.indexOf(QLatin1Char('>'), at + 1);
            end = close < 0 ? m_length : close + 1;
        }
        return cutsAt(at, end) ? -1 : end;
    }

    qsizetype tag(qsizetype at, bool isEnd) {
        qsizetype pos = at + (isEnd ? 2 : 1);
        QString name;
        while (pos < m_length) {
            const QChar c = m_html.at(pos);
            if (isSpace(c) || c == QLatin1Char('/') || c == QLatin1Char('>'))
                break;
            name.append(asciiLower(c));
            ++pos;
        }
        // The attributes, by the tokenizer's rules: a quoted value may hold a '>'.
        int attributes = 0;
        qsizetype keptUpTo = -1;
        bool selfClosing = false;
        qsizetype end = -1;
        while (pos < m_length) {
            QChar c = m_html.at(pos);
            if (isSpace(c)) {
                ++pos;
                continue;
            }
            if (c == QLatin1Char('>')) {
                end = pos + 1;
                break;
            }
            if (c == QLatin1Char('/')) {
                ++pos;
                selfClosing = pos < m_length && m_html.at(pos) == QLatin1Char('>');
                continue;
            }
            selfClosing = false;
            ++pos;
            while (pos < m_length) {
                c = m_html.at(pos);
                if (isSpace(c) || c == QLatin1Char('/') || c == QLatin1Char('>') || c == QLatin1Char('='))
                    break;
                ++pos;
            }
            while (pos < m_length && isSpace(m_html.at(pos)))
                ++pos;
            if (pos < m_length && m_html.at(pos) == QLatin1Char('=')) {
                ++pos;
                while (pos < m_length && isSpace(m_html.at(pos)))
                    ++pos;
                if (pos < m_length &&
                    (m_html.at(pos) == QLatin1Char('"') || m_html.at(pos) == QLatin1Char('\''))) {
                    const qsizetype close = m_html.indexOf(m_html.at(pos), pos + 1);
                    pos = close < 0 ? m_length : close + 1;
                } else {
                    while (pos < m_length && !isSpace(m_html.at(pos)) && m_html.at(pos) != QLatin1Char('>'))
                        ++pos;
                }
            }
            if (++attributes == kMaxAttributes)
                keptUpTo = pos;
        }
        if (end < 0) {
            // The tokenizer drops a tag that the text ends in.
            return cutsAt(at, m_length) ? -1 : m_length;
        }
        if (cutsAt(at, end))
            return -1;
        if (isEnd)
            return endTag(at, end, name);
        return startTag(at, end, name, selfClosing, attributes > kMaxAttributes ? keptUpTo : -1);
    }

    // --- the stack of open elements, as the parser would hold it ---

    bool writing() const { return m_written < kMaxDepth; }

    void push(const QString &name, unsigned flags, bool written, qint64 formatting = 0) {
        ++m_openCount[name];
        if (flags & Heading)
            ++m_openHeadings;
        if (!written) {
            // A run of alike elements left out is one entry: 100 000 nested <div> cost no memory.
            if (!m_stack.empty() && !m_stack.back().written && m_stack.back().name == name)
                ++m_stack.back().count;
            else
                m_stack.push_back({name, flags, false, 0, 1});
            return;
        }
        m_stack.push_back({name, flags, true, formatting, 1});
        ++m_written;
        if (flags & Foreign)
            ++m_foreign;
        if (flags & Marker)
            m_formatting.push_back({});
    }

    void pop() {
        Open &top = m_stack.back();
        --m_openCount[top.name];
        if (top.flags & Heading)
            --m_openHeadings;
        if (!top.written) {
            if (--top.count == 0)
                m_stack.pop_back();
            return;
        }
        --m_written;
        if (top.flags & Foreign)
            --m_foreign;
        if (top.formatting) {
            for (auto entry = m_formatting.rbegin(); entry != m_formatting.rend() && entry->serial; ++entry) {
                if (entry->serial == top.formatting) {
                    entry->open = false;
                    break;
                }
            }
        }
        if (top.flags & Marker) {
            while (!m_formatting.empty() && m_formatting.back().serial)
                m_formatting.pop_back();
            if (!m_formatting.empty())
                m_formatting.pop_back();
        }
        m_stack.pop_back();
    }

    /// Pops the stack through the topmost element of its entry at `index` (from the bottom).
    void popThrough(qsizetype index) {
        while (qsizetype(m_stack.size()) > index + 1)
            pop();
        pop();
    }

    /// The highest open element that `matches` within the search, stopping at one that `stops`; -1.
    template <typename Matches, typename Stops> qsizetype find(Matches matches, Stops stops) const {
        qsizetype searched = 0;
        for (qsizetype i = qsizetype(m_stack.size()) - 1; i >= 0 && searched < kMaxSearch; --i) {
            if (matches(m_stack[size_t(i)]))
                return i;
            if (stops(m_stack[size_t(i)]))
                return -1;
            searched += m_stack[size_t(i)].count;
        }
        return -1;
    }

    /// Whether an element of that name is open at all: most searches need not start.
    bool anyOpen(const QString &name) const { return m_openCount.value(name) > 0; }

    void closeParagraph() {
        if (!anyOpen(kParagraph))
            return;
        const qsizetype p = find([](const Open &o) { return o.name == u"p"; },
                                 [](const Open &o) { return (o.flags & ScopeEdge) != 0; });
        if (p >= 0)
            popThrough(p);
    }

    /// Closes an open item of the same kind: an `li` before a new `li`, `dd` or `dt` before either.
    void closeItem(std::initializer_list<QString> kinds) {
        bool any = false;
        for (const QString &kind : kinds)
            any = any || anyOpen(kind);
        if (!any)
            return;
        const qsizetype item = find(
            [kinds](const Open &o) {
                for (const QString &kind : kinds)
                    if (o.name == kind)
                        return true;
                return false;
            },
            [](const Open &o) {
                return (o.flags & Special) && o.name != u"address" && o.name != u"div" && o.name != u"p";
            });
        if (item >= 0)
            popThrough(item);
    }

    /// Closes open elements named `names` above the nearest of `edges`.
    void closeWithin(std::initializer_list<QString> names, std::initializer_list<QStringView> edges) {
        bool any = false;
        for (const QString &name : names)
            any = any || anyOpen(name);
        if (!any)
            return;
        const auto in = [](const Open &o, std::initializer_list<QStringView> list) {
            for (QStringView name : list)
                if (o.name == name)
                    return true;
            return false;
        };
        const auto named = [](const Open &o, std::initializer_list<QString> list) {
            for (const QString &name : list)
                if (o.name == name)
                    return true;
            return false;
        };
        const qsizetype found =
            find([&](const Open &o) { return named(o, names); }, [&](const Open &o) { return in(o, edges); });
        if (found >= 0)
            popThrough(found);
    }

    qsizetype formattingRunStart() const {
        qsizetype start = qsizetype(m_formatting.size());
        while (start > 0 && m_formatting[size_t(start - 1)].serial)
            --start;
        return start;
    }

    /// What the parser does before most text and inline tags: it opens again, in the current block,
    /// every formatting element of the run that a block boundary closed. Past the budget of such
    /// copies, or of the depth, an end tag for each goes in before `at` instead, which takes it off
    /// the run.
    void reconstruct(qsizetype at) {
        if (m_foreign > 0)
            return; // not inside svg or math
        qsizetype first = qsizetype(m_formatting.size());
        while (first > 0 && m_formatting[size_t(first - 1)].serial && !m_formatting[size_t(first - 1)].open)
            --first;
        const qsizetype count = qsizetype(m_formatting.size()) - first;
        if (count == 0)
            return;
        if (m_reopened + count > kMaxReopened || m_written + count > kMaxDepth) {
            QString ends;
            while (qsizetype(m_formatting.size()) > first) {
                const QString name = m_formatting.back().name;
                ends += QStringLiteral("</%1>").arg(name);
                endFormatting(name);
            }
            replace(at, at, ends);
            return;
        }
        m_reopened += count;
        for (qsizetype i = first; i < qsizetype(m_formatting.size()); ++i) {
            FormattingEntry &entry = m_formatting[size_t(i)];
            entry.open = true;
            push(entry.name, flagsOf(entry.name), true, entry.serial);
        }
    }

    /// A formatting element's end (the parser's adoption agency, as far as depth goes): the last
    /// entry of that name leaves the run; its element closes, unless a block opened inside it stays
    /// open, moved out. False when the run holds no such entry (the parser ignores the end tag).
    bool endFormatting(const QString &name) {
        qsizetype entry = qsizetype(m_formatting.size()) - 1;
        while (entry >= 0 && m_formatting[size_t(entry)].serial && m_formatting[size_t(entry)].name != name)
            --entry;
        if (entry < 0 || !m_formatting[size_t(entry)].serial)
            return false;
        const FormattingEntry found = m_formatting[size_t(entry)];
        m_formatting.erase(m_formatting.begin() + entry);
        if (!found.open)
            return true;
        bool blockInside = false;
        const qsizetype open = find([&found](const Open &o) { return o.formatting == found.serial; },
                                    [&blockInside](const Open &o) {
                                        blockInside = blockInside || (o.flags & Special);
                                        return false;
                                    });
        if (open < 0)
            return true;
        m_stack[size_t(open)].formatting = 0;
        if (!blockInside)
            popThrough(open);
        return true;
    }

    /// Writes a line break for a left-out block boundary, once per line of text.
    void breakLine(qsizetype from, qsizetype to) {
        if (m_foreign > 0) {
            replace(from, to, u"\n"); // a <br> would open an element there
            m_textSinceBreak = false;
        } else if (m_textSinceBreak) {
            replace(from, to, u"<br>\n");
            m_textSinceBreak = false;
        } else {
            replace(from, to, u"");
        }
    }

    qsizetype startTag(qsizetype at, qsizetype end, const QString &name, bool selfClosing,
                       qsizetype keptUpTo) {
        unsigned flags = flagsOf(name);
        // In svg or math every tag opens an element, a <br> too, unless it closes itself.
        if (m_foreign > 0 && !selfClosing)
            flags &= ~unsigned(Void);
        const auto write = [&] {
            if (keptUpTo >= 0)
                replace(keptUpTo, end, selfClosing ? u"/>" : u">");
        };
        // The parts of a table outside one are ignored by the parser: no element, and nothing closes.
        if (m_foreign == 0 && (flags & TablePart) && !anyOpen(kTable))
            return end;
        // An <a> inside an <a> ends the first (the formatting elements it closes are reopened below
        // the new one, as the parser does).
        if (m_foreign == 0 && name == u"a")
            endFormatting(name);
        if (m_foreign == 0 && !(flags & NoReconstruct))
            reconstruct(at);
        if (flags & Void) {
            write();
            if (name == u"br" || name == u"hr")
                m_textSinceBreak = false;
            else if (name == u"img" || name == u"image")
                m_textSinceBreak = true;
            return end;
        }
        if (m_foreign == 0) {
            if (flags & ClosesParagraph)
                closeParagraph();
            if ((flags & Heading) && !m_stack.empty() && (m_stack.back().flags & Heading))
                pop();
            if (name == u"li")
                closeItem({QStringLiteral("li")});
            else if (name == u"dd" || name == u"dt")
                closeItem({QStringLiteral("dd"), QStringLiteral("dt")});
            else if (name == u"td" || name == u"th")
                closeWithin({QStringLiteral("td"), QStringLiteral("th")}, {u"tr", u"table"});
            else if (name == u"tr")
                closeWithin({QStringLiteral("tr")}, {u"table"});
            else if (name == u"tbody" || name == u"thead" || name == u"tfoot")
                closeWithin({QStringLiteral("tbody"), QStringLiteral("thead"), QStringLiteral("tfoot")},
                            {u"table"});
            else if ((name == u"option" || name == u"optgroup") && !m_stack.empty() &&
                     m_stack.back().name == u"option")
                pop();
        }
        bool written = writing();
        qint64 serial = 0;
        if ((flags & Formatting) && m_foreign == 0) {
            const qsizetype run = formattingRunStart();
            if (!written || qsizetype(m_formatting.size()) - run >= kMaxFormatting) {
                // Left out, and not even held open here: its end tag, if any, then ends an element of
                // the same name further out, for the parser as for this scan.
                replace(at, end, u"");
                return end;
            }
            {
                // The parser keeps three alike at most: a fourth drops the first.
                const QString key = name + QLatin1Char(' ') + m_html.mid(at, end - at);
                int alike = 0;
                qsizetype earliest = -1;
                for (qsizetype i = qsizetype(m_formatting.size()) - 1; i >= run; --i) {
                    if (m_formatting[size_t(i)].key == key) {
                        ++alike;
                        earliest = i;
                    }
                }
                if (alike >= 3)
                    m_formatting.erase(m_formatting.begin() + earliest);
                serial = ++m_serial;
                m_formatting.push_back({serial, name, key, true});
            }
        }
        push(name, flags, written, serial);
        if (written)
            write();
        else if (flags & Block)
            breakLine(at, end);
        else
            replace(at, end, u"");
        if (m_foreign > 0 && selfClosing) {
            pop();
            return end;
        }
        if ((flags & RawText) && m_foreign == 0)
            return rawText(end, name, flags, written);
        return end;
    }

    /// The text of a script, style, title and the like, up to its end tag, which the tokenizer
    /// reads as text whatever it holds.
    qsizetype rawText(qsizetype from, const QString &name, unsigned flags, bool written) {
        qsizetype close = -1;
        if (name != u"plaintext") {
            for (qsizetype at = m_html.indexOf(QLatin1String("</"), from); at >= 0;
                 at = m_html.indexOf(QLatin1String("</"), at + 2)) {
                const qsizetype after = at + 2 + name.size();
                if (after > m_length)
                    break;
                // Only ASCII letters match an end tag's name, whatever their case.
                bool same = true;
                for (qsizetype i = 0; i < name.size() && same; ++i)
                    same = asciiLower(m_html.at(at + 2 + i)) == name.at(i);
                if (!same)
                    continue;
                if (after == m_length || isSpace(m_html.at(after)) || m_html.at(after) == QLatin1Char('/') ||
                    m_html.at(after) == QLatin1Char('>')) {
                    close = at;
                    break;
                }
            }
        }
        const qsizetype to = close < 0 ? m_length : close;
        if (cutsAt(from, to))
            return -1;
        if (!written) {
            if (flags & HiddenText) {
                replace(from, to, u"");
            } else {
                QString escaped = m_html.mid(from, to - from);
                escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
                escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
                replace(from, to, escaped);
                m_textSinceBreak = true;
            }
        } else if (!(flags & HiddenText) && to > from) {
            m_textSinceBreak = true;
        }
        return to;
    }

    qsizetype endTag(qsizetype at, qsizetype end, const QString &name) {
        const unsigned flags = flagsOf(name);
        if (name == u"br") // read as a <br>
            return startTag(at, end, name, false, -1);
        qsizetype found = -1;
        if (name == u"p") {
            found = !anyOpen(kParagraph) ? -1
                                         : find([](const Open &o) { return o.name == u"p"; },
                                                [](const Open &o) { return (o.flags & ScopeEdge) != 0; });
            if (found < 0) // the parser makes an empty paragraph of it
                return end;
        } else if (flags & Formatting) {
            if (endFormatting(name))
                return end;
            // Not a formatting element the parser holds: one left out, or none (then ignored).
            const qsizetype open = find([&name](const Open &o) { return o.name == name && !o.written; },
                                        [](const Open &o) { return o.written; });
            if (open >= 0) {
                popThrough(open);
                replace(at, end, u"");
            } else if (!writing()) {
                replace(at, end, u"");
            }
            return end;
        } else if (flags & Heading) {
            found = m_openHeadings == 0
                        ? -1
                        : find([](const Open &o) { return (o.flags & Heading) != 0; },
                               [](const Open &o) { return (o.flags & Special) && !(o.flags & Heading); });
        } else if (anyOpen(name)) {
            found = find([&name](const Open &o) { return o.name == name; },
                         [](const Open &o) { return (o.flags & Special) != 0; });
        }
        if (found < 0) {
            // Ignored by the parser; past the depth it need not even read it.
            if (!writing())
                replace(at, end, u"");
            return end;
        }
        const bool wasWritten = m_stack[size_t(found)].written;
        popThrough(found);
        if (!wasWritten) {
            if (flags & Block)
                breakLine(at, end);
            else
                replace(at, end, u"");
        }
        return end;
    }

    const QString &m_html;
    const qsizetype m_length;
    QString m_out;
    bool m_changed = false;
    qsizetype m_copied = 0;
    qsizetype m_cutAt = -1;
    std::vector<Open> m_stack;
    std::vector<FormattingEntry> m_formatting;
    QHash<QString, int> m_openCount;
    int m_openHeadings = 0;
    int m_written = 0;
    int m_foreign = 0;
    qint64 m_serial = 0;
    qsizetype m_reopened = 0;
    bool m_textSinceBreak = false;
};

} // namespace

QString bounded(const QString &html) {
    return Scanner(html).run();
}

} // namespace HtmlBudget
