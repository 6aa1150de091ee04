#pragma once

#include "app/Application.h"
#include "ui/Unit1.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The application as the program makes it, for a test's main: the application object with its name.
class TestApplication {
public:
    TestApplication(int& argc, char** argv);
    ~TestApplication();

private:
    std::unique_ptr<korvane::Application> m_app;
};

// A window with its result file in a folder of its own, whose error boxes the test answers: each
// box is checked for the standard look and its text recorded in m_boxes.
class FormTest : public QObject {
    Q_OBJECT

protected:
    // Makes and shows the window; beforeShow may set it up first.
    void openForm(const std::function<void(TForm1&)>& beforeShow = {});
    void closeForm();

    template <typename T = QWidget>
    T* control(const QString& name) const
    {
        auto* widget = m_form->findChild<T*>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }

    QString resultPath() const;

    QTemporaryDir m_folder;
    std::unique_ptr<TForm1> m_form;
    QStringList m_boxes;
};

// The bytes of a file, or "<missing>".
QByteArray fileBytes(const QString& path);
