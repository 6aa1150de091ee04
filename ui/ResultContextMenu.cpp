/*
 * Adds three copy entries to the text box's standard menu. Their texts are composed while the menu
 * is built, from a UTF-8 copy of the banners, so triggering an entry only hands a finished string
 * to the clipboard.
 */
#include "ResultContextMenu.h"

#include "HandlerFailures.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QString>

namespace korvane {
namespace {

std::string toUtf8(const std::string& local8Bit)
{
    return QString::fromLocal8Bit(local8Bit).toUtf8().toStdString();
}

} // namespace

QMenu* createResultContextMenu(QPlainTextEdit* resultBox, const GeneratedBanners& banners)
{
    // Non-ASCII is encoded as its UTF-8 bytes, as browsers do, whatever the locale's encoding.
    GeneratedBanners utf8 = banners;
    // Only the inputs are re-encoded; the positions stay as copied.
    utf8.inputs = {toUtf8(banners.inputs.siteAddress), toUtf8(banners.inputs.serverIp),
                   toUtf8(banners.inputs.serverPort)};
    // Text in the box is not enough: without a recorded position the entries stay visible but
    // greyed out.
    const bool enabled = !resultBox->document()->isEmpty() && !banners.positions.empty();

    QMenu* menu = resultBox->createStandardContextMenu();
    menu->addSeparator();
    const struct {
        const char* name;
        QString text;
        CopyForm form;
    } entries[] = {
        {copyAsBBCodeName, QStringLiteral("Копировать как BBCode"), CopyForm::BBCode},
        {copyAsMarkdownName, QStringLiteral("Копировать как Markdown"), CopyForm::Markdown},
        {copyImageAddressName, QStringLiteral("Копировать адрес картинки"), CopyForm::ImageAddress},
    };
    for (const auto& entry : entries) {
        QAction* action = menu->addAction(entry.text);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setEnabled(enabled);
        // The text is composed when the menu opens: the banners are those of this moment.
        const QString text = QString::fromUtf8(copyText(entry.form, utf8));
        // The lambda owns its copy of text, so it stays valid after utf8 and banners are gone.
        // With the action as context, the connection ends when the menu deletes it.
        QObject::connect(action, &QAction::triggered, action,
                         [text] { guarded([&] { QGuiApplication::clipboard()->setText(text); }); });
    }
    return menu;
}

} // namespace korvane
