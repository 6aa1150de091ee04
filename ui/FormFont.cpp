#include "FormFont.h"

#include <QFontDatabase>
#include <QLabel>
#include <QWidget>

namespace korvane {

#if defined(Q_OS_WIN)
namespace {

// Windows ships MS Sans Serif as a bitmap font, which Qt can neither scale nor smooth, together with
// its TrueType form, Microsoft Sans Serif; a TrueType MS Sans Serif (as Wine's own) is taken as it
// is. Tahoma, the dialog face of Windows before Vista, has the same 13-pixel text height at 8 points
// and 96 pixels per inch, and Cyrillic, should neither be there.
QStringList describedFaces()
{
    QStringList faces;
    if (QFontDatabase::isSmoothlyScalable(QStringLiteral("MS Sans Serif")))
        faces << QStringLiteral("MS Sans Serif");
    faces << QStringLiteral("Microsoft Sans Serif") << QStringLiteral("Tahoma");
    return faces;
}

} // namespace

void useDescribedFace(QWidget* form)
{
    const QStringList faces = describedFaces();
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    widgets.prepend(form);
    for (QWidget* widget : widgets) {
        if (widget != form && !widget->testAttribute(Qt::WA_SetFont))
            continue; // takes the form's
        QFont font = widget->font();
        font.setFamilies(faces);
        widget->setFont(font);
        // A heading is as wide as its text, however wide the face Windows provides draws it.
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->sizeHint().width() > label->width())
            label->resize(label->sizeHint().width(), label->height());
    }
}
#else
void useDescribedFace(QWidget*) {}
#endif

} // namespace korvane
