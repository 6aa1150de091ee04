#pragma once

#include "banner/BannerForms.h"
#include "banner/GenerateCommand.h"

#include <QWidget>

#include <memory>
#include <string>

namespace Ui {
class TForm1;
}

namespace korvane {
class FocusOrder;
class ResultStatus;
} // namespace korvane

// The main window: nine banner kinds, the three input fields, the Generate button, the result
// box and the preview. It holds no logic of its own; its handlers call the banner core.
class TForm1 final : public QWidget, private korvane::GenerateView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    // resultFilePath: where every Generate command writes, and what closing the window deletes.
    explicit TForm1(std::string resultFilePath, QWidget* parent = nullptr);
    ~TForm1() override;

    const std::string& resultFilePath() const { return m_resultFilePath; }

    // Memo1's context menu as it would pop up now; the caller owns it.
    class QMenu* createMemo1ContextMenu() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the window to the desktop's centre, frame included as far as it is known.
    void centre();
    // Centres the window once more when the window manager has told the size of its frame.
    void frameKnown();

    // The selector of the banner kind at catalogue position 1..9.
    class QRadioButton* selector(int position) const;

    void Button1Click();
    void FormClose();
    void Edit2KeyPress(char& key);
    void Edit3KeyPress(char& key);
    void Memo1ContextPopup(const QPoint& pos);

    // What the Generate command reads and writes.
    std::string siteAddressText() const override;
    std::string serverIpText() const override;
    std::string serverPortText() const override;
    bool isKindSelected(int position) const override;
    void clearResult() override;
    void appendResultLine(const std::string& line, const korvane::BannerKind& kind,
                          const korvane::SnippetInputs& inputs) override;
    void showPreview(const std::string& path) override;

    std::unique_ptr<Ui::TForm1> ui;
    korvane::FocusOrder* m_focusOrder = nullptr;
    korvane::ResultStatus* m_status = nullptr;
    std::string m_resultFilePath;
    // What Memo1 shows: the latest Generate command's inputs and kinds, for the "copy as" forms.
    korvane::GeneratedBanners m_shown;
    bool m_placed = false;
    bool m_centreOnFrame = false;
    QPoint m_centredAt;
};
