// The baseline: the window built from the same form (ui/Unit1.ui) with a plain widget in place of
// the browser, the same captions, fixed size and Generate command, and no browser engine linked in.
#include "Probe.h"

#include "ui_Unit1.h"

#include "banner/BannerCatalogue.h"
#include "banner/GenerateCommand.h"
#include "banner/Snippet.h"
#include "ui/ResultBox.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

// Makes the window itself the view of the shared Generate command: a click passes the form and a
// result path to generateSnippets, which can read the fields and radio buttons and put lines in
// the result box through the private overrides. Text is converted to and from the local 8-bit
// encoding at that boundary. setupUi has to run first, since the captions, the result box and the
// click connection all use widgets it creates.
class PlainForm : public QWidget, private korvane::GenerateView {
public:
    PlainForm()
    {
        ui.setupUi(this);
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        // After setupUi, size() is the size the form laid down; fixing it makes it both minimum
        // and maximum.
        setFixedSize(size());
        for (const korvane::BannerKind& kind : korvane::BannerCatalogue::all())
            selector(kind.position)->setText(QString::fromLocal8Bit(korvane::bannerCaption(kind)));
        ui.Memo1->clearLines();
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        m_path = QDir(folder).filePath(QStringLiteral("result.html")).toLocal8Bit().toStdString();
        // GenerateView is a private base, so *this converts to it only inside the class, as in
        // this lambda.
        connect(ui.Button1, &QPushButton::clicked, this, [this] { korvane::generateSnippets(*this, m_path); });
    }

private:
    QRadioButton* selector(int position) const
    {
        QRadioButton* const selectors[] = {ui.RadioButton1, ui.RadioButton2, ui.RadioButton3,
                                           ui.RadioButton4, ui.RadioButton5, ui.RadioButton6,
                                           ui.RadioButton7, ui.RadioButton8, ui.RadioButton9};
        // Positions count from 1 and the array from 0: position 9 reads selectors[8],
        // RadioButton9. The caller must pass 1 to 9.
        return selectors[position - 1];
    }

    std::string siteAddressText() const override { return ui.Edit1->text().toLocal8Bit().toStdString(); }
    std::string serverIpText() const override { return ui.Edit2->text().toLocal8Bit().toStdString(); }
    std::string serverPortText() const override { return ui.Edit3->text().toLocal8Bit().toStdString(); }
    bool isKindSelected(int position) const override { return selector(position)->isChecked(); }
    void clearResult() override { ui.Memo1->clearLines(); }
    void appendResultLine(const std::string& line, const korvane::BannerKind&, const korvane::SnippetInputs&) override
    {
        ui.Memo1->appendLine(QString::fromLocal8Bit(line));
    }
    void showPreview(const std::string&) override {}

    Ui::TForm1 ui;
    std::string m_path;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PlainForm form;
    form.show();
    return app.exec();
}
