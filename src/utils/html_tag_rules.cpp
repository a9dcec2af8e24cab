/*
 * Builds one table from lower-case tag names to sets of parser flags and answers lookups in it.
 * Each list below adds a flag or a group of flags to its names, so the rule for a tag is the union
 * of the lists it stands in. The table is built at the first lookup, is shared by later ones and
 * is not changed after that.
 */
#include "utils/html_tag_rules.h"

#include <QHash>
#include <initializer_list>

namespace HtmlTagRules {

namespace {

const QHash<QString, unsigned> &flagTable() {
    static const QHash<QString, unsigned> table = [] {
        QHash<QString, unsigned> flags;
        // Flags are or-ed in, so the order of the lists does not matter and a name may stand in
        // several. "td" gathers Block, NoReconstruct, Special, ScopeEdge, Marker and TablePart
        // from six of them.
        const auto add = [&flags](std::initializer_list<const char *> names, unsigned flag) {
            for (const char *name : names)
                flags[QString::fromLatin1(name)] |= flag;
        };
        // "hr" is also in the next list: it is never open, yet it still closes a paragraph.
        add({"area", "base", "br", "col", "embed", "hr", "img", "image", "input", "link", "meta", "param",
             "source", "track", "wbr", "keygen", "basefont", "bgsound", "frame"},
            Void);
        add({"address", "article", "aside",     "blockquote", "center",     "details", "dialog",
             "dir",     "div",     "dl",        "fieldset",   "figcaption", "figure",  "footer",
             "header",  "hgroup",  "main",      "menu",       "nav",        "ol",      "p",
             "search",  "section", "summary",   "ul",         "h1",         "h2",      "h3",
             "h4",      "h5",      "h6",        "pre",        "listing",    "form",    "table",
             "hr",      "xmp",     "plaintext", "li",         "dd",         "dt"},
            ClosesParagraph | Block | NoReconstruct);
        add({"h1", "h2", "h3", "h4", "h5", "h6"}, Heading);
        // These break the line when left out, but unlike the list above they leave an open
        // paragraph alone.
        add({"tr", "td", "th", "caption", "tbody", "thead", "tfoot", "colgroup", "body", "html", "textarea",
             "select", "option", "optgroup"},
            Block);
        add({"tr",   "td",   "th",       "caption",  "tbody",   "thead",    "tfoot",   "colgroup", "col",
             "body", "html", "head",     "frameset", "script",  "style",    "title",   "template", "base",
             "link", "meta", "textarea", "iframe",   "noembed", "noframes", "noscript"},
            NoReconstruct);
        add({"address",  "applet",     "article", "aside",   "blockquote", "body",      "button", "caption",
             "center",   "colgroup",   "dd",      "details", "dir",        "div",       "dl",     "dt",
             "fieldset", "figcaption", "figure",  "footer",  "form",       "frameset",  "h1",     "h2",
             "h3",       "h4",         "h5",      "h6",      "head",       "header",    "hgroup", "html",
             "iframe",   "li",         "listing", "main",    "marquee",    "menu",      "nav",    "noembed",
             "noframes", "noscript",   "object",  "ol",      "p",          "plaintext", "pre",    "script",
             "search",   "section",    "select",  "style",   "summary",    "table",     "tbody",  "td",
             "template", "textarea",   "tfoot",   "th",      "thead",      "title",     "tr",     "ul",
             "xmp"},
            Special);
        add({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template", "button",
             "svg", "math"},
            ScopeEdge);
        add({"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title", "plaintext"},
            RawText);
        // Each of these must also be in the RawText list. The other raw text tags, such as
        // "textarea" and "title", have content that is not marked as hidden.
        add({"script", "style", "iframe", "noembed", "noframes"}, HiddenText);
        add({"svg", "math"}, Foreign);
        add({"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"},
            Formatting);
        add({"applet", "object", "marquee", "td", "th", "caption", "template"}, Marker);
        add({"tr", "td", "th", "tbody", "thead", "tfoot", "caption", "col", "colgroup"}, TablePart);
        return flags;
    }();
    return table;
}

} // namespace

// The lookup is case-sensitive, so "DIV" gives 0 like an unknown name. Unlike operator[], value()
// adds no entry for a missing name.
unsigned flagsOf(const QString &name) {
    return flagTable().value(name, 0);
}

} // namespace HtmlTagRules
