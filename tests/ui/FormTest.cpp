/*
 * Sets up the real window for a test and takes it down again. openForm installs the error box
 * responder before it builds the window, so a box raised during construction is already caught.
 * closeForm destroys the window before it drops the responder, for the same reason at the other
 * end.
 */
#include "FormTest.h"

#include "ui/ErrorBox.h"

#include <QFile>
#include <QMessageBox>
#include <QTest>

using namespace korvane;

TestApplication::TestApplication(int& argc, char** argv)
{
    m_app = std::make_unique<Application>(argc, argv);
    m_app->setApplicationName(QString::fromLatin1(ApplicationTitle));
}

TestApplication::~TestApplication() = default;

void FormTest::openForm(const std::function<void(TForm1&)>& beforeShow)
{
    QVERIFY(m_folder.isValid());
    m_boxes.clear();
    setErrorBoxResponder([this](QMessageBox& box) {
        QCOMPARE(box.windowTitle(), QStringLiteral("Korvaane by Quennick"));
        QCOMPARE(box.icon(), QMessageBox::Critical);
        QCOMPARE(box.standardButtons(), QMessageBox::Ok);
        QCOMPARE(box.windowModality(), Qt::ApplicationModal);
        m_boxes << box.text();
    });
    m_form = std::make_unique<TForm1>(m_folder.filePath(QStringLiteral("result.html")).toStdString());
    if (beforeShow)
        beforeShow(*m_form);
    m_form->show();
    // In an X server without a window manager nothing else activates a new window.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void FormTest::closeForm()
{
    // The window goes first, then the file: a test that did not close the window may have left the
    // file behind, and with none there remove just returns false.
    m_form.reset();
    setErrorBoxResponder({});
    QFile::remove(m_folder.filePath(QStringLiteral("result.html")));
}

QString FormTest::resultPath() const
{
    return QString::fromStdString(m_form->resultFilePath());
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
