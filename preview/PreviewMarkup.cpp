#include "PreviewMarkup.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

#include <array>
#include <vector>

namespace korvane {
namespace {

// The elements whose place in the tree Qt's import decides by rules of its own, and how it
// displays every element: a block, a table part, nothing (with all it holds), or inline.
enum class Id {
    Other,
    Body,
    Br,
    Caption,
    Dd,
    Dl,
    Dt,
    Head,
    Hr,
    Img,
    Li,
    Link,
    Meta,
    P,
    Script,
    Style,
    Table,
    Tbody,
    Td,
    Tfoot,
    Th,
    Thead,
    Title,
    Tr
};
enum class Display { Inline, Block, Table, None };

struct Kind {
    Id id = Id::Other;
    Display display = Display::Inline;
};

Kind kindOf(const QString& tag)
{
    struct Entry {
        const char* name;
        Kind kind;
    };
    // Qt 6's element table, for the elements that are not inline or have rules of their own.
    static constexpr std::array entries{
        Entry{"blockquote", {Id::Other, Display::Block}},
        Entry{"body", {Id::Body, Display::Block}},
        Entry{"br", {Id::Br, Display::Inline}},
        Entry{"caption", {Id::Caption, Display::Block}},
        Entry{"center", {Id::Other, Display::Block}},
        Entry{"dd", {Id::Dd, Display::Block}},
        Entry{"div", {Id::Other, Display::Block}},
        Entry{"dl", {Id::Dl, Display::Block}},
        Entry{"dt", {Id::Dt, Display::Block}},
        Entry{"h1", {Id::Other, Display::Block}},
        Entry{"h2", {Id::Other, Display::Block}},
        Entry{"h3", {Id::Other, Display::Block}},
        Entry{"h4", {Id::Other, Display::Block}},
        Entry{"h5", {Id::Other, Display::Block}},
        Entry{"h6", {Id::Other, Display::Block}},
        Entry{"head", {Id::Head, Display::None}},
        Entry{"hr", {Id::Hr, Display::Block}},
        Entry{"img", {Id::Img, Display::Inline}},
        Entry{"li", {Id::Li, Display::Block}},
        Entry{"link", {Id::Link, Display::None}},
        Entry{"meta", {Id::Meta, Display::None}},
        Entry{"ol", {Id::Other, Display::Block}},
        Entry{"p", {Id::P, Display::Block}},
        Entry{"pre", {Id::Other, Display::Block}},
        Entry{"qt", {Id::Body, Display::Block}},
        Entry{"script", {Id::Script, Display::None}},
        Entry{"style", {Id::Style, Display::None}},
        Entry{"table", {Id::Table, Display::Table}},
        Entry{"tbody", {Id::Tbody, Display::Table}},
        Entry{"td", {Id::Td, Display::Block}},
        Entry{"tfoot", {Id::Tfoot, Display::Table}},
        Entry{"th", {Id::Th, Display::Block}},
        Entry{"thead", {Id::Thead, Display::Table}},
        Entry{"title", {Id::Title, Display::None}},
        Entry{"tr", {Id::Tr, Display::Table}},
        Entry{"ul", {Id::Other, Display::Block}},
    };
    for (const Entry& entry : entries) {
        if (tag == QLatin1String(entry.name))
            return entry.kind;
    }
    return {};
}

// Elements that never hold anything: what follows goes beside them.
bool isEmptyElement(Id id)
{
    return id == Id::Img || id == Id::Hr || id == Id::Br || id == Id::Meta;
}

// Elements that Qt's import hides with everything inside them.
bool hidesContent(Id id)
{
    return id == Id::Head || id == Id::Link || id == Id::Script || id == Id::Style || id == Id::Title;
}

bool allowedIn(Id id, Id parent)
{
    switch (id) {
    case Id::Dd:
    case Id::Dt:
        return parent == Id::Dl;
    case Id::Tr:
        return parent == Id::Table || parent == Id::Thead || parent == Id::Tbody || parent == Id::Tfoot;
    case Id::Th:
    case Id::Td:
        return parent == Id::Tr;
    case Id::Thead:
    case Id::Tbody:
    case Id::Tfoot:
    case Id::Caption:
        return parent == Id::Table;
    case Id::Body:
        return parent != Id::Head;
    default:
        return true;
    }
}

// Reads the text as Qt 6's HTML parser does, tag by tag, and builds the same tree of elements.
class Scanner {
public:
    explicit Scanner(const QString& text)
        : m_text(text)
        , m_length(text.size())
    {
        m_nodes.push_back({});
    }

    MarkupCheck::Bound run()
    {
        while (m_bound == MarkupCheck::Bound::None) {
            const qsizetype next = m_text.indexOf(QLatin1Char('<'), m_pos);
            if (next < 0)
                break;
            m_pos = next + 1;
            tag(next);
        }
        return m_bound;
    }

    // The text with the edits the scan asked for.
    QString edited() const
    {
        QString result;
        result.reserve(m_length + qsizetype(m_edits.size()));
        qsizetype from = 0;
        for (const Edit& edit : m_edits) {
            result += QStringView(m_text).mid(from, edit.at - from);
            if (edit.end < 0) {
                result += QLatin1Char('/');
                from = edit.at;
            } else {
                from = edit.end;
            }
        }
        result += QStringView(m_text).mid(from);
        return result;
    }

    int depth() const { return m_depth; }
    int tableDepth() const { return m_tableDepth; }

private:
    struct Node {
        QString tag;
        Kind kind;
        int parent = 0;
        int depth = 0;
        int tables = 0;
    };
    // Insert a '/' before the '>' at `at` (end < 0), or leave out the characters from at to end.
    struct Edit {
        qsizetype at;
        qsizetype end;
    };

    bool at(QChar c, qsizetype ahead = 0) const { return m_pos + ahead < m_length && m_text[m_pos + ahead] == c; }

    void eatSpace()
    {
        while (m_pos < m_length && m_text[m_pos].isSpace() && m_text[m_pos] != QChar::ParagraphSeparator)
            ++m_pos;
    }

    void skipPast(QChar c)
    {
        while (m_pos < m_length && m_text[m_pos++] != c) {}
    }

    // A tag name or attribute word: quoted, or up to a space, '<', '=', '>' or "/>". Qt reads
    // character references in it (but between single quotes), which only matters in a tag's name;
    // `referenced` tells whether the word holds one.
    QString word(bool* referenced = nullptr)
    {
        qsizetype from = m_pos;
        qsizetype to = m_length;
        bool literal = false;
        if (at(QLatin1Char('\''))) {
            literal = true;
            from = ++m_pos;
            while (m_pos < m_length) {
                const QChar c = m_text[m_pos++];
                // Qt takes a quote after a backslash as part of the word.
                if (c == QLatin1Char('\'') && m_text[m_pos - 2] != QLatin1Char('\\')) {
                    to = m_pos - 1;
                    break;
                }
            }
        } else if (at(QLatin1Char('"'))) {
            from = ++m_pos;
            const qsizetype quote = m_text.indexOf(QLatin1Char('"'), from);
            if (quote >= 0)
                to = quote;
            m_pos = quote < 0 ? m_length : quote + 1;
        } else {
            while (m_pos < m_length) {
                const QChar c = m_text[m_pos];
                if (c == QLatin1Char('>') || (c == QLatin1Char('/') && at(QLatin1Char('>'), 1)) || c == QLatin1Char('<')
                    || c == QLatin1Char('=') || c.isSpace())
                    break;
                ++m_pos;
            }
            to = m_pos;
        }
        const QString text = m_text.mid(from, to - from);
        if (referenced)
            *referenced = !literal && text.contains(QLatin1Char('&'));
        return text;
    }

    void attributes()
    {
        while (m_pos < m_length) {
            eatSpace();
            if (at(QLatin1Char('>')) || at(QLatin1Char('/')))
                return;
            if (word().isEmpty())
                return;
            eatSpace();
            if (at(QLatin1Char('='))) {
                ++m_pos;
                eatSpace();
                word();
            }
        }
    }

    // After a '<' at `start`.
    void tag(qsizetype start)
    {
        eatSpace();
        if (at(QLatin1Char('!'))) {
            ++m_pos;
            if (at(QLatin1Char('-')) && at(QLatin1Char('-'), 1)) {
                const qsizetype end = m_text.indexOf(QLatin1String("-->"), m_pos + 2);
                m_pos = end >= 0 ? end + 3 : m_length;
            } else {
                skipPast(QLatin1Char('>'));
            }
            return;
        }
        if (at(QLatin1Char('/'))) {
            ++m_pos;
            bool referenced = false;
            const QString name = word(&referenced).toLower().trimmed();
            skipPast(QLatin1Char('>'));
            if (referenced)
                m_bound = MarkupCheck::Bound::Unclear;
            else
                close(name, start);
            return;
        }
        bool referenced = false;
        const QString name = word(&referenced).toLower();
        if (referenced) {
            m_bound = MarkupCheck::Bound::Unclear;
            return;
        }
        if (m_pos < m_length && m_text[m_pos].isSpace())
            attributes();
        bool closed = false;
        while (m_pos < m_length && m_text[m_pos] != QLatin1Char('>')) {
            if (m_text[m_pos] == QLatin1Char('/'))
                closed = true;
            ++m_pos;
        }
        const qsizetype end = m_pos++;
        open(name, closed, end);
    }

    void open(const QString& name, bool closed, qsizetype end)
    {
        const Kind kind = kindOf(name);
        if (hidesContent(kind.id) && !closed) {
            // Closed where it starts, so that it hides nothing. A tag that runs to the end of
            // the text has nothing after it to hide.
            if (end < m_length)
                m_edits.push_back({end, -1});
            closed = true;
        }
        int parent = m_current;
        // Table cells and rows outside a table get one made around them.
        if (kind.id == Id::Td && !hasAncestor(parent, Id::Tr)) {
            const int table = add(QStringLiteral("table"), {Id::Table, Display::Table}, parent);
            parent = add(QStringLiteral("tr"), {Id::Tr, Display::Table}, table);
        }
        if (kind.id == Id::Tr && !hasAncestor(parent, Id::Table))
            parent = add(QStringLiteral("table"), {Id::Table, Display::Table}, parent);
        // A paragraph closes the inline elements of a paragraph it is in.
        if (kind.id == Id::P) {
            int block = parent;
            while (block && m_nodes[block].kind.display != Display::Block)
                block = m_nodes[block].parent;
            if (block && m_nodes[block].kind.id == Id::P)
                parent = block;
        }
        if ((kind.id == Id::P || kind.id == Id::Li) && m_nodes[parent].kind.id == kind.id)
            parent = m_nodes[parent].parent;
        while ((parent && !allowedIn(kind.id, m_nodes[parent].kind.id)) || isEmptyElement(m_nodes[parent].kind.id))
            parent = m_nodes[parent].parent;
        const int node = add(name, kind, parent);
        if (m_bound != MarkupCheck::Bound::None)
            return;
        // An element without a name holds nothing either: what follows it goes to its parent.
        m_current = isEmptyElement(kind.id) || closed || name.isEmpty() ? parent : node;
    }

    void close(const QString& name, qsizetype start)
    {
        if (name.isEmpty())
            return;
        // Qt may take such a close tag as closing the element made after the empty one, which
        // only a copy of its whole node list could tell; it means nothing, and goes.
        const Id id = kindOf(name).id;
        if (isEmptyElement(id)) {
            m_edits.push_back({start, m_pos});
            return;
        }
        int node = m_current;
        while (node && m_nodes[node].tag != name)
            node = m_nodes[node].parent;
        if (node)
            m_current = m_nodes[node].parent;
    }

    bool hasAncestor(int node, Id id) const
    {
        while (node && m_nodes[node].kind.id != id)
            node = m_nodes[node].parent;
        return node != 0;
    }

    int add(const QString& tag, Kind kind, int parent)
    {
        Node node{tag, kind, parent, m_nodes[parent].depth + 1, m_nodes[parent].tables + (kind.id == Id::Table)};
        m_depth = std::max(m_depth, node.depth);
        m_tableDepth = std::max(m_tableDepth, node.tables);
        if (node.depth > MarkupBounds::maxDepth)
            m_bound = MarkupCheck::Bound::Depth;
        else if (node.tables > MarkupBounds::maxTableDepth)
            m_bound = MarkupCheck::Bound::Tables;
        m_nodes.push_back(std::move(node));
        return int(m_nodes.size()) - 1;
    }

    const QString& m_text;
    const qsizetype m_length;
    qsizetype m_pos = 0;
    // The root, then every element in the order made; m_current is the one new content goes in.
    std::vector<Node> m_nodes;
    int m_current = 0;
    std::vector<Edit> m_edits;
    int m_depth = 0;
    int m_tableDepth = 0;
    MarkupCheck::Bound m_bound = MarkupCheck::Bound::None;
};

} // namespace

MarkupCheck checkMarkup(const QString& text)
{
    MarkupCheck check;
    if (text.size() > MarkupBounds::maxSize) {
        check.exceeded = MarkupCheck::Bound::Size;
        return check;
    }
    if (text.count(QLatin1Char('<')) > MarkupBounds::maxTags) {
        check.exceeded = MarkupCheck::Bound::Tags;
        return check;
    }
    // Qt's import shows only what lies between these two comments when the text holds the first.
    QString marked = text;
    marked.replace(QLatin1String("<!--StartFragment-->"), QLatin1String("<!-- StartFragment-->"));
    Scanner scanner(marked);
    check.exceeded = scanner.run();
    check.depth = scanner.depth();
    check.tableDepth = scanner.tableDepth();
    if (check.exceeded == MarkupCheck::Bound::None)
        check.html = scanner.edited();
    return check;
}

QString markupNote(MarkupCheck::Bound exceeded)
{
    const QLocale russian(QLocale::Russian);
    const auto tr = [](const char* text) { return QCoreApplication::translate("PreviewPane", text); };
    switch (exceeded) {
    case MarkupCheck::Bound::None:
        return {};
    case MarkupCheck::Bound::Size:
        return tr("Файл больше %1 знаков: показано его начало, как текст.")
            .arg(russian.toString(qlonglong(MarkupBounds::maxSize)));
    case MarkupCheck::Bound::Tags:
        return tr("В файле больше %1 тегов: он показан как текст.").arg(russian.toString(MarkupBounds::maxTags));
    case MarkupCheck::Bound::Depth:
        return tr("Теги в файле вложены глубже %1 уровней: он показан как текст.").arg(MarkupBounds::maxDepth);
    case MarkupCheck::Bound::Tables:
        return tr("Таблицы в файле вложены глубже %1 уровней: он показан как текст.").arg(MarkupBounds::maxTableDepth);
    case MarkupCheck::Bound::Unclear:
        return tr("Имя тега в файле записано ссылкой на знак: файл показан как текст.");
    }
    return {};
}

QString plainPreviewText(const QString& text)
{
    return text.left(MarkupBounds::maxSize);
}

void addPreviewNote(QTextDocument& document, const QString& note)
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::Start);
    QTextCharFormat noteFormat;
    noteFormat.setFontItalic(true);
    noteFormat.setForeground(QColor(0x60, 0x60, 0x60));
    cursor.insertText(note, noteFormat);
    cursor.insertBlock(cursor.blockFormat(), QTextCharFormat());
}

QSizeF imageObjectSize(const QTextImageFormat& format, const QSizeF& natural)
{
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    QSizeF size(format.width(), format.height());
    if (!hasWidth && !hasHeight)
        size = natural;
    else if (!hasWidth)
        size.setWidth(natural.height() > 0 ? size.height() * natural.width() / natural.height() : 0);
    else if (!hasHeight)
        size.setHeight(natural.width() > 0 ? size.width() * natural.height() / natural.width() : 0);
    return size;
}

} // namespace korvane
