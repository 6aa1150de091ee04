#include "PreviewDocument.h"
#include "BlockBreaks.h"
#include "HtmlTree.h"
#include "WebAddress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace korvane {
namespace {

using Limits = PreviewLimits;

// What an element of the allow-list does; every other element shows its content as text.
enum class Role {
    Content, // shows its content
    Hidden, // shows nothing, as in a browser (head, scripts, styles, templates, frames)
    Unrendered, // the hidden attribute: shows nothing, but its images are asked for, as in a browser
    Block, // a paragraph of its own
    Heading, // a paragraph of its own, bold
    Pre, // a paragraph of its own, whitespace kept
    Break, // a line break
    Bold,
    Italic,
    Underline,
    StrikeOut,
    Link,
    Image,
    Table,
    Row,
    Cell,
    HeaderCell,
};

Role roleOf(const GumboNode& node)
{
    if (node.type == GUMBO_NODE_TEMPLATE)
        return Role::Hidden;
    // Elements of embedded SVG and MathML show their text, nothing more.
    if (node.v.element.tag_namespace != GUMBO_NAMESPACE_HTML)
        return Role::Content;
    // Any HTML element with the hidden attribute, whatever its value, is not rendered, nor is its
    // content (hidden=until-found too, until a search finds it).
    if (gumbo_get_attribute(&node.v.element.attributes, "hidden"))
        return Role::Unrendered;
    switch (node.v.element.tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_CAPTION:
        return Role::Hidden;
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_HR:
        return Role::Block;
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
        return Role::Heading;
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_TEXTAREA:
        return Role::Pre;
    case GUMBO_TAG_BR:
        return Role::Break;
    case GUMBO_TAG_B:
    case GUMBO_TAG_STRONG:
        return Role::Bold;
    case GUMBO_TAG_I:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_CITE:
    case GUMBO_TAG_DFN:
    case GUMBO_TAG_VAR:
        return Role::Italic;
    case GUMBO_TAG_U:
    case GUMBO_TAG_INS:
        return Role::Underline;
    case GUMBO_TAG_S:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_DEL:
        return Role::StrikeOut;
    case GUMBO_TAG_A:
        return Role::Link;
    case GUMBO_TAG_IMG:
        return Role::Image;
    case GUMBO_TAG_TABLE:
        return Role::Table;
    case GUMBO_TAG_TR:
        return Role::Row;
    case GUMBO_TAG_TD:
        return Role::Cell;
    case GUMBO_TAG_TH:
        return Role::HeaderCell;
    default:
        return Role::Content;
    }
}

bool isElement(const GumboNode& node)
{
    return node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE;
}

bool hasTag(const GumboNode& node, GumboTag tag)
{
    return isElement(node) && node.v.element.tag_namespace == GUMBO_NAMESPACE_HTML && node.v.element.tag == tag;
}

QString attribute(const GumboNode& element, const char* name)
{
    const GumboAttribute* found = gumbo_get_attribute(&element.v.element.attributes, name);
    return found ? QString::fromUtf8(found->value) : QString();
}

bool isHtmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// HTML's rules for a non-negative integer: leading whitespace, digits, whatever follows ignored;
// -1 where there are no digits. Clamped to max as it is read, so no value can overflow.
int nonNegativeInteger(const QString& value, int max)
{
    const auto isDigit = [&](qsizetype at) { return at < value.size() && value[at] >= u'0' && value[at] <= u'9'; };
    qsizetype at = 0;
    while (at < value.size() && isHtmlSpace(value[at].unicode()))
        ++at;
    if (at < value.size() && value[at] == u'+')
        ++at;
    if (!isDigit(at))
        return -1;
    int number = 0;
    for (; isDigit(at); ++at)
        number = std::min(max, number * 10 + (value[at].unicode() - '0'));
    return number;
}

// An image's width or height: in pixels; a percentage or nothing leaves it to the image.
int imageSide(const GumboNode& element, const char* name)
{
    const QString value = attribute(element, name).trimmed();
    if (value.endsWith(u'%'))
        return -1;
    return nonNegativeInteger(value, Limits::maxImageSide);
}

// Characters that mean structure inside a QTextDocument, never text: they could break a document
// that holds them as text.
bool isDocumentMarker(char16_t c)
{
    return c == QChar::ObjectReplacementCharacter || isDocumentBlockBreak(c) || c == QChar::LineSeparator || c == 0;
}

// Where each cell of a table goes in its grid.
struct CellPlace {
    int row;
    int column;
    int rows;
    int columns;
};

struct TableLayout {
    int rows = 0;
    int columns = 0;
    std::unordered_map<const GumboNode*, CellPlace> cells;
    bool fits = false;
    // The table made from it, once made.
    QTextTable* table = nullptr;
};

// The rows of a table in document order, from its sections or from itself.
std::vector<const GumboNode*> tableRows(const GumboNode& table)
{
    std::vector<const GumboNode*> rows;
    const GumboVector& children = table.v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (hasTag(*child, GUMBO_TAG_TR)) {
            rows.push_back(child);
        } else if (hasTag(*child, GUMBO_TAG_TBODY) || hasTag(*child, GUMBO_TAG_THEAD)
                   || hasTag(*child, GUMBO_TAG_TFOOT)) {
            const GumboVector& sectionRows = child->v.element.children;
            for (unsigned j = 0; j < sectionRows.length; ++j) {
                const auto* row = static_cast<const GumboNode*>(sectionRows.data[j]);
                if (hasTag(*row, GUMBO_TAG_TR))
                    rows.push_back(row);
            }
        }
        if (rows.size() > size_t(Limits::maxRows))
            break;
    }
    return rows;
}

// Places the cells as a browser does, spans clamped, within the limits and the cells left.
TableLayout layOutTable(const GumboNode& table, int cellsLeft)
{
    TableLayout layout;
    const std::vector<const GumboNode*> rows = tableRows(table);
    if (rows.empty() || rows.size() > size_t(Limits::maxRows))
        return layout;
    layout.rows = int(rows.size());
    std::vector<std::vector<bool>> taken(rows.size(), std::vector<bool>(Limits::maxColumns, false));
    for (int r = 0; r < layout.rows; ++r) {
        int column = 0;
        const GumboVector& cells = rows[size_t(r)]->v.element.children;
        for (unsigned i = 0; i < cells.length; ++i) {
            const auto* cell = static_cast<const GumboNode*>(cells.data[i]);
            if (!hasTag(*cell, GUMBO_TAG_TD) && !hasTag(*cell, GUMBO_TAG_TH))
                continue;
            while (column < Limits::maxColumns && taken[size_t(r)][size_t(column)])
                ++column;
            if (column == Limits::maxColumns)
                return layout;
            const int columnSpan = std::min(
                std::max(1, nonNegativeInteger(attribute(*cell, "colspan"), Limits::maxSpan)),
                Limits::maxColumns - column);
            int rowSpan = nonNegativeInteger(attribute(*cell, "rowspan"), Limits::maxSpan);
            // rowspan=0: to the end of the table.
            rowSpan = std::min(rowSpan == 0 ? Limits::maxSpan : std::max(1, rowSpan), layout.rows - r);
            int width = columnSpan;
            // A span stops at a cell placed by a row above, as it does in a browser.
            for (int c = column + 1; c < column + columnSpan; ++c) {
                if (taken[size_t(r)][size_t(c)]) {
                    width = c - column;
                    break;
                }
            }
            for (int rr = r; rr < r + rowSpan; ++rr)
                for (int c = column; c < column + width; ++c)
                    taken[size_t(rr)][size_t(c)] = true;
            layout.cells.emplace(cell, CellPlace{r, column, rowSpan, width});
            layout.columns = std::max(layout.columns, column + width);
            column += width;
        }
    }
    layout.fits = layout.columns > 0 && qint64(layout.rows) * layout.columns <= cellsLeft;
    return layout;
}

QTextCharFormat linkFormat(QTextCharFormat format, const QString& href)
{
    format.setAnchor(true);
    format.setAnchorHref(href);
    format.setForeground(QGuiApplication::palette().color(QPalette::Link));
    format.setFontUnderline(true);
    return format;
}

// What the pane tells of a link that has no address of its own: one relative to the page it will
// stand on, which the result file, a local file, is not.
QString relativeLinkHint(const QString& written)
{
    const QString shown = written.trimmed();
    if (shown.isEmpty() || shown.startsWith(u'#') || shown.startsWith(u'?'))
        return QCoreApplication::translate("PreviewPane",
                                           "Пустая ссылка: она ведёт на ту же страницу, на которой стоит код.");
    if (shown.startsWith(QLatin1String("//")) || shown.startsWith(QLatin1String("\\\\"))) {
        const WebAddress httpsPage = *parseWebAddress(u"https://page.invalid/");
        const std::optional<WebAddress> onHttps = parseWebAddress(shown, &httpsPage);
        if (onHttps)
            return QCoreApplication::translate("PreviewPane",
                                               "Ссылка без http:// или https://: на странице по https она ведёт на %1")
                .arg(onHttps->href());
    }
    return QCoreApplication::translate("PreviewPane",
                                       "Относительная ссылка «%1»: она ведёт на адрес рядом со страницей, на которой "
                                       "стоит код, а не на другой сайт. Адрес сайта начинается с http:// или https://.")
        .arg(shown.left(200));
}

class Builder {
public:
    Builder(QTextDocument& document)
        : m_document(document)
        , m_cursor(&document)
        , m_base(document.baseUrl())
    {
    }

    void build(const GumboNode& html);
    PreviewContent content;

private:
    // One element on the way down: what it changed, to be put back on the way up.
    struct Frame {
        const GumboNode* node;
        Role role;
        unsigned next;
        QTextCharFormat format;
    };

    void visit(const GumboNode& node);
    bool open(const Frame& frame);
    void close(const Frame& frame);
    void openTable(const GumboNode& table);
    // The innermost table being built, or null where there is none or it shows as text.
    const TableLayout* builtTable() const { return m_tables.empty() ? nullptr : m_tables.back().get(); }
    void openCell(const GumboNode& cell);
    void text(const QString& text);
    void insert(const QString& text);
    bool beforeContent();
    void startedBlock();
    void paragraph();
    void lineBreak();
    void image(const GumboNode& element);
    void unshownImages(const GumboNode& element);
    // The image's source as a browser reads it, or as written where it reads none.
    QString imageSource(const QString& written) const;
    void cut()
    {
        content.cut = true;
        m_full = true;
    }

    QTextDocument& m_document;
    QTextCursor m_cursor;
    QUrl m_base;
    QTextCharFormat m_format;
    std::vector<Frame> m_stack;
    // Tables being built, innermost last, with where their cells go; null for one shown as text.
    std::vector<std::unique_ptr<TableLayout>> m_tables;
    int m_pre = 0;
    // The last character put in the current block was a space, or there is none.
    bool m_space = true;
    // A space, and a new paragraph, to be made before what comes next, if anything does.
    bool m_pendingSpace = false;
    bool m_pendingBlock = false;
    bool m_full = false;
};

void Builder::build(const GumboNode& html)
{
    // One edit, laid out once at its end. A document whose layout is not deferred, as a widget's is,
    // would otherwise lay a table out again for each text of each of its cells (a 32 x 32 table of
    // short texts: minutes).
    m_cursor.beginEditBlock();
    // Iterative, as the tree may be as deep as the text makes it.
    m_stack.push_back(Frame{&html, Role::Content, 0, m_format});
    while (!m_stack.empty() && !m_full) {
        Frame& top = m_stack.back();
        const GumboVector& children = top.node->v.element.children;
        if (top.next < children.length) {
            visit(*static_cast<const GumboNode*>(children.data[top.next++]));
        } else {
            const Frame done = top;
            m_stack.pop_back();
            close(done);
        }
    }
    if (content.cut) {
        m_cursor.movePosition(QTextCursor::End);
        m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        QTextCharFormat note;
        note.setFontItalic(true);
        note.setForeground(QColor(0x60, 0x60, 0x60));
        m_cursor.insertText(previewCutNote(), note);
    }
    m_cursor.endEditBlock();
    content.blocks = m_document.blockCount();
}

void Builder::visit(const GumboNode& node)
{
    switch (node.type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE: {
        // Inside a table but outside its cells there is only whitespace: the parser moves any other
        // text before the table.
        const Role parent = m_stack.back().role;
        const GumboNode* parentNode = m_stack.back().node;
        if (parent == Role::Table || parent == Role::Row || hasTag(*parentNode, GUMBO_TAG_TBODY)
            || hasTag(*parentNode, GUMBO_TAG_THEAD) || hasTag(*parentNode, GUMBO_TAG_TFOOT))
            return;
        text(QString::fromUtf8(node.v.text.text));
        return;
    }
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        const Frame frame{&node, roleOf(node), 0, m_format};
        if (open(frame) && node.v.element.children.length > 0)
            m_stack.push_back(frame);
        else if (frame.role != Role::Hidden && frame.role != Role::Unrendered)
            close(frame);
        return;
    }
    default:
        return;
    }
}

bool Builder::open(const Frame& frame)
{
    const GumboNode& node = *frame.node;
    switch (frame.role) {
    case Role::Hidden:
        return false;
    case Role::Unrendered:
        unshownImages(node);
        return false;
    case Role::Content:
        return true;
    case Role::Block:
        paragraph();
        return true;
    case Role::Heading:
        paragraph();
        m_format.setFontWeight(QFont::Bold);
        return true;
    case Role::Pre:
        paragraph();
        ++m_pre;
        return true;
    case Role::Break:
        lineBreak();
        return false;
    case Role::Bold:
        m_format.setFontWeight(QFont::Bold);
        return true;
    case Role::Italic:
        m_format.setFontItalic(true);
        return true;
    case Role::Underline:
        m_format.setFontUnderline(true);
        return true;
    case Role::StrikeOut:
        m_format.setFontStrikeOut(true);
        return true;
    case Role::Link: {
        // An a element without href is no link; with one, it is read as a browser reads it.
        const GumboAttribute* href = gumbo_get_attribute(&node.v.element.attributes, "href");
        if (!href)
            return true;
        const QString written = QString::fromUtf8(href->value);
        const std::optional<WebAddress> address = readAttributeAddress(written, m_base);
        if (address && address->isHttp()) {
            // A host that Qt cannot read (the Standard allows more in one) makes a link that opens
            // nothing, as a relative one does.
            const QString target = address->href();
            const QUrl qt = address->toQUrl();
            m_format = linkFormat(m_format, qt.isValid() ? qt.toString(QUrl::FullyEncoded) : QStringLiteral("#"));
            m_format.setProperty(PreviewLinkProperty::address, target);
            m_format.setProperty(PreviewLinkProperty::hint, target);
        } else if (!address && isRelativeWebAddress(written)) {
            // A link a browser makes relative to its page: shown as one, and told in the tooltip.
            // Nothing opens, as there is no page address to read it against.
            m_format = linkFormat(m_format, QStringLiteral("#"));
            m_format.setProperty(PreviewLinkProperty::hint, relativeLinkHint(written));
        }
        return true;
    }
    case Role::Image:
        image(node);
        return false;
    case Role::Table:
        openTable(node);
        return true;
    case Role::Row:
        if (!builtTable())
            paragraph();
        return true;
    case Role::HeaderCell:
        m_format.setFontWeight(QFont::Bold);
        [[fallthrough]];
    case Role::Cell:
        openCell(node);
        return true;
    }
    return true;
}

void Builder::close(const Frame& frame)
{
    switch (frame.role) {
    case Role::Block:
    case Role::Heading:
        paragraph();
        break;
    case Role::Row:
        if (!builtTable())
            paragraph();
        break;
    case Role::Pre:
        --m_pre;
        paragraph();
        break;
    case Role::Table:
        if (const TableLayout* table = builtTable()) {
            // On to the block after the table.
            m_cursor.setPosition(table->table->lastPosition() + 1);
            startedBlock();
        } else {
            paragraph();
        }
        m_tables.pop_back();
        break;
    default:
        break;
    }
    m_format = frame.format;
}

void Builder::openTable(const GumboNode& table)
{
    auto layout = std::make_unique<TableLayout>();
    const int depth = int(
        std::count_if(m_tables.begin(), m_tables.end(), [](const auto& table) { return table != nullptr; }));
    if (depth < Limits::maxTableDepth)
        *layout = layOutTable(table, Limits::maxCells - content.cells);
    if (!layout->fits) {
        // Shown as its text, a paragraph a row.
        paragraph();
        m_tables.push_back(nullptr);
        return;
    }
    if (m_full)
        return m_tables.push_back(nullptr);
    // A table is a paragraph of its own as it is.
    startedBlock();
    QTextTableFormat format;
    format.setCellPadding(1);
    format.setCellSpacing(2);
    format.setBorder(std::max(0, nonNegativeInteger(attribute(table, "border"), 4)));
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Outset);
    layout->table = m_cursor.insertTable(layout->rows, layout->columns, format);
    for (const auto& [cell, place] : layout->cells) {
        if (place.rows > 1 || place.columns > 1)
            layout->table->mergeCells(place.row, place.column, place.rows, place.columns);
    }
    content.cells += layout->rows * layout->columns;
    content.tableDepth = std::max(content.tableDepth, depth + 1);
    m_tables.push_back(std::move(layout));
}

void Builder::openCell(const GumboNode& cell)
{
    const TableLayout* table = builtTable();
    if (!table) {
        // Cells of a table shown as text stand apart by a space.
        m_pendingSpace = !m_space;
        return;
    }
    const auto place = table->cells.find(&cell);
    if (place == table->cells.end())
        return;
    m_cursor = table->table->cellAt(place->second.row, place->second.column).firstCursorPosition();
    startedBlock();
}

void Builder::text(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        char16_t u = c.unicode();
        if (m_pre > 0 && u == u'\n') {
            insert(std::exchange(shown, QString()));
            lineBreak();
            continue;
        }
        if (isDocumentMarker(u))
            u = QChar::ReplacementCharacter;
        if (isHtmlSpace(u)) {
            if (m_pre == 0) {
                // Runs of whitespace are one space, and none at the start or end of a line.
                m_pendingSpace = m_pendingSpace || !m_space;
                m_space = true;
                continue;
            }
            u = u' ';
        }
        if (std::exchange(m_pendingSpace, false))
            shown += u' ';
        shown += QChar(u);
        m_space = u == u' ';
    }
    insert(shown);
}

bool Builder::beforeContent()
{
    if (m_full)
        return false;
    if (m_pendingBlock) {
        m_pendingBlock = false;
        if (content.blocks >= Limits::maxBlocks) {
            cut();
            return false;
        }
        ++content.blocks;
        m_cursor.insertBlock(QTextBlockFormat(), m_format);
    }
    return true;
}

void Builder::insert(const QString& text)
{
    if (text.isEmpty() || !beforeContent())
        return;
    const qsizetype left = Limits::maxCharacters - content.characters;
    m_cursor.insertText(text.left(left), m_format);
    content.characters += std::min(left, text.size());
    if (text.size() > left)
        cut();
}

void Builder::startedBlock()
{
    m_space = true;
    m_pendingSpace = false;
    m_pendingBlock = false;
}

void Builder::paragraph()
{
    // Made when something goes into it: no empty paragraphs, none at the end.
    const bool empty = m_cursor.block().length() <= 1;
    startedBlock();
    m_pendingBlock = !empty;
}

void Builder::lineBreak()
{
    if (!beforeContent())
        return;
    if (content.blocks >= Limits::maxBlocks)
        return cut();
    ++content.blocks;
    // A paragraph, not a line separator: Qt lays out the lines of one paragraph in a time that grows
    // with the square of their number.
    m_cursor.insertBlock(QTextBlockFormat(), m_format);
    startedBlock();
}

void Builder::image(const GumboNode& element)
{
    // An empty source asks for nothing; any other is read as a browser reads it.
    const QString written = attribute(element, "src");
    if (written.isEmpty() || m_full)
        return;
    const QString source = imageSource(written);
    if (content.images == Limits::maxImageObjects)
        return cut();
    if (std::exchange(m_pendingSpace, false))
        insert(QStringLiteral(" "));
    if (!beforeContent())
        return;
    QTextImageFormat format;
    format.merge(m_format);
    format.setName(source);
    if (const int width = imageSide(element, "width"); width >= 0)
        format.setWidth(width);
    if (const int height = imageSide(element, "height"); height >= 0)
        format.setHeight(height);
    m_cursor.insertImage(format);
    ++content.images;
    m_space = false;
}

QString Builder::imageSource(const QString& written) const
{
    const std::optional<WebAddress> address = readAttributeAddress(written, m_base);
    return address ? address->href() : written;
}

void Builder::unshownImages(const GumboNode& element)
{
    // The images of the element and its content, but not of a template's, which is inert.
    std::vector<const GumboNode*> left{&element};
    while (!left.empty()) {
        const GumboNode& node = *left.back();
        left.pop_back();
        if (hasTag(node, GUMBO_TAG_IMG)) {
            const QString written = attribute(node, "src");
            if (written.isEmpty())
                continue;
            if (content.images + content.unshownImages.size() >= Limits::maxImageObjects)
                return;
            content.unshownImages << imageSource(written);
        }
        if (node.type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboVector& children = node.v.element.children;
        for (unsigned i = children.length; i > 0; --i)
            left.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
}

// How much of the text is parsed: at most maxInputBytes, and up to the tag after the first maxTags.
qsizetype parsedLength(QByteArrayView utf8)
{
    const qsizetype length = std::min(utf8.size(), Limits::maxInputBytes);
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    int tags = 0;
    for (qsizetype at = 0; at + 1 < length; ++at) {
        if (utf8[at] != '<')
            continue;
        const qsizetype name = utf8[at + 1] == '/' ? at + 2 : at + 1;
        if (name < length && isLetter(utf8[name]) && ++tags > Limits::maxTags)
            return at;
    }
    return length;
}

} // namespace

PreviewContent showPreviewText(QTextDocument& document, const QString& text)
{
    const QUrl base = document.baseUrl();
    document.clear();
    document.setBaseUrl(base);
    QByteArray utf8 = text.toUtf8();
    const qsizetype parsed = parsedLength(utf8);
    const bool tooLong = parsed < utf8.size();
    utf8.truncate(parsed);
    const HtmlTree tree(utf8);
    Builder builder(document);
    if (tooLong)
        builder.content.cut = true;
    builder.build(*tree.root());
    return builder.content;
}

QString previewCutNote()
{
    return QCoreApplication::translate("PreviewPane", "Файл слишком велик: показано не всё, что в нём есть.");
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
    const qreal longest = std::max(size.width(), size.height());
    if (longest > Limits::maxImageSide)
        size *= Limits::maxImageSide / longest;
    return size;
}

} // namespace korvane
