#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QRadioButton;
class QWidget;

namespace korvane {

// Radio buttons that screen readers present as one group ("3 of 9") under the group's name,
// though on screen they are children of the window like every other control.
class SelectorGroup final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectorGroup)

public:
    SelectorGroup(const QString& name, const QList<QRadioButton*>& selectors, QWidget* window);

    QString name() const { return m_name; }
    QList<QRadioButton*> selectors() const;
    bool contains(const QObject* object) const;

    // The group of the window that holds this selector, if any.
    static SelectorGroup* of(const QObject* selector);

private:
    QString m_name;
    QList<QPointer<QRadioButton>> m_selectors;
};

// How screen readers see the main window: as a frame (not an anonymous filler), with its
// selectors in their group, and with its ResultStatus as a notification after the controls.
// Installed once, before the first window is made.
void installAccessibleTree();

} // namespace korvane
