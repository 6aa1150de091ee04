#include "Unit1.h"
#include "ui_Unit1.h"

#include "AccessibleTree.h"
#include "FocusOrder.h"
#include "FocusRing.h"
#include "FormFont.h"
#include "HandlerFailures.h"
#include "KeyPressHandler.h"
#include "ResultBox.h"
#include "ResultContextMenu.h"
#include "ResultStatus.h"
#include "SelectorStyle.h"
#include "SystemText.h"
#include "WindowPlacement.h"

#include "banner/BannerCatalogue.h"
#include "banner/NumericKeyFilter.h"
#include "banner/ResultFile.h"
#include "banner/Snippet.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QWindow>

using namespace korvane;

TForm1::TForm1(std::string resultFilePath, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm1>())
    , m_resultFilePath(std::move(resultFilePath))
{
    installAccessibleTree();
    ui->setupUi(this);
    useDescribedFace(this);

    // A fixed dialog frame: a close box only, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());

    auto* selectorStyle = new SelectorStyle;
    selectorStyle->setParent(this);
    for (const BannerKind& kind : BannerCatalogue::all()) {
        selector(kind.position)->setText(systemText(bannerCaption(kind)));
        selector(kind.position)->setStyle(selectorStyle);
    }

    // Screen readers hear the nine as one group, and what a Generate did without moving the focus.
    new SelectorGroup(QStringLiteral("Вид баннера"),
                      {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4, ui->RadioButton5,
                       ui->RadioButton6, ui->RadioButton7, ui->RadioButton8, ui->RadioButton9},
                      this);
    m_status = new ResultStatus(ui->CppWebBrowser1, this);
    // The preview draws no frame of its own, so no focus either.
    new FocusRing(ui->CppWebBrowser1);

    ui->Memo1->clearLines();
    ui->Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Memo1, &QWidget::customContextMenuRequested, this, &TForm1::Memo1ContextPopup);

    m_focusOrder = new FocusOrder(this, {ui->CppWebBrowser1, ui->Button1, ui->RadioButton1, ui->RadioButton2,
                                         ui->RadioButton3, ui->Memo1, ui->Edit1, ui->Edit2, ui->Edit3, ui->RadioButton4,
                                         ui->RadioButton5, ui->RadioButton6, ui->RadioButton7, ui->RadioButton8,
                                         ui->RadioButton9});

    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    ui->Button1->installEventFilter(this);
    new KeyPressHandler(ui->Edit2, [this](char& key) { Edit2KeyPress(key); });
    new KeyPressHandler(ui->Edit3, [this](char& key) { Edit3KeyPress(key); });
}

TForm1::~TForm1() = default;

QRadioButton* TForm1::selector(int position) const
{
    QRadioButton* const selectors[] = {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3,
                                       ui->RadioButton4, ui->RadioButton5, ui->RadioButton6,
                                       ui->RadioButton7, ui->RadioButton8, ui->RadioButton9};
    return selectors[position - 1];
}

void TForm1::Button1Click()
{
    guarded([this] { generateSnippets(*this, m_resultFilePath); });
}

void TForm1::FormClose()
{
    guarded([this] { deleteResultFile(m_resultFilePath); });
}

void TForm1::Edit2KeyPress(char& key)
{
    key = filterNumericKey(key);
}

void TForm1::Edit3KeyPress(char& key)
{
    key = filterNumericKey(key);
}

QMenu* TForm1::createMemo1ContextMenu() const
{
    return createResultContextMenu(ui->Memo1, m_shown);
}

void TForm1::Memo1ContextPopup(const QPoint& pos)
{
    guarded([&] {
        const std::unique_ptr<QMenu> menu(createMemo1ContextMenu());
        // A scroll area reports the position in its viewport's coordinates.
        menu->exec(ui->Memo1->viewport()->mapToGlobal(pos));
    });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed || isWindow() == false)
        return;
    m_placed = true;
    // The first control in tab order has the focus when the window opens.
    m_focusOrder->moveTab(true);
    // Centred as a whole, frame included. Under X11 the window manager adds its frame only after
    // the window is shown and then says how large it is: until it has, the window is centred as
    // if it had none (as it has none without a window manager), and once it has, once more.
    m_centreOnFrame = true;
    centre();
}

void TForm1::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    frameKnown();
}

void TForm1::frameKnown()
{
    if (!m_centreOnFrame)
        return;
    if (windowHandle() && !windowHandle()->frameMargins().isNull()) {
        m_centreOnFrame = false;
        centre();
    } else if (frameGeometry().topLeft() != m_centredAt || isActiveWindow()) {
        // Moved by someone else, or active with no frame to come: the place is no longer ours.
        m_centreOnFrame = false;
    }
}

void TForm1::centre()
{
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect desktop = screen() ? screen()->virtualGeometry() : QRect();
    const QPoint origin = centredFrameOrigin(desktop, size(), frame);
    m_centredAt = origin;
    if (frameGeometry().topLeft() != origin)
        move(origin);
}

void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        frameKnown();
    // One size only. Where the title bar offers maximising whatever the window asks for (Qt draws
    // its own on Wayland desktops without server-side decorations, with that button), the window
    // takes the normal state back.
    const Qt::WindowStates resized = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (event->type() == QEvent::WindowStateChange && (windowState() & resized))
        setWindowState(windowState() & ~resized);
}

bool TForm1::focusNextPrevChild(bool next)
{
    return m_focusOrder->moveTab(next);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Enter clicks the button only while it has the focus; the window has no default button.
    if (watched == ui->Button1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            ui->Button1->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::string TForm1::siteAddressText() const
{
    return toSystemText(ui->Edit1->text());
}

std::string TForm1::serverIpText() const
{
    return toSystemText(ui->Edit2->text());
}

std::string TForm1::serverPortText() const
{
    return toSystemText(ui->Edit3->text());
}

bool TForm1::isKindSelected(int position) const
{
    return selector(position)->isChecked();
}

void TForm1::clearResult()
{
    ui->Memo1->clearLines();
    m_status->clearLines();
    m_shown = {};
}

void TForm1::appendResultLine(const std::string& line, const BannerKind& kind, const SnippetInputs& inputs)
{
    ui->Memo1->appendLine(systemText(line));
    m_status->addLine(systemText(line));
    m_shown.inputs = inputs;
    m_shown.positions.push_back(kind.position);
}

void TForm1::showPreview(const std::string& path)
{
    m_status->previewRequested();
    ui->CppWebBrowser1->showPreview(pathText(path));
}
