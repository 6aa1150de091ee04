#include "ResultContextMenu.h"

#include "HandlerFailures.h"
#include "SystemText.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QString>

namespace korvane {
QMenu* createResultContextMenu(QPlainTextEdit* resultBox, const GeneratedBanners& banners)
{
    // Non-ASCII is encoded as its UTF-8 bytes, as browsers do, whatever the locale's encoding.
    GeneratedBanners utf8 = banners;
    utf8.inputs = {utf8FromSystemText(banners.inputs.siteAddress), utf8FromSystemText(banners.inputs.serverIp),
                   utf8FromSystemText(banners.inputs.serverPort)};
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
        QObject::connect(action, &QAction::triggered, action,
                         [text] { guarded([&] { QGuiApplication::clipboard()->setText(text); }); });
    }
    return menu;
}

} // namespace korvane
