#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvane {

class PreviewPane;

// What a screen reader hears of the latest Generate without the focus leaving the button: how far
// the preview has got with the banner and the line put in the result box. Screen readers find it
// as a notification beside the controls, and are told each time it has something new to say: by an
// announcement of its text with Qt 6.8 and later, by the notification showing with Qt 6.4.
class ResultStatus final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResultStatus)

public:
    enum class Banner { Loading, Shown, Missing };

    ResultStatus(PreviewPane* pane, QObject* parent);

    // "Пример: баннер показан. Результат: <line>"; empty before the first Generate.
    QString text() const { return m_text; }

    // The lines of the result box, as they are replaced.
    void clearLines();
    void addLine(const QString& line);

    // The preview was asked for the new file: once it has read it, the outcome is announced, and
    // again whenever the banner's state changes after that.
    void previewRequested();

    // A longer line is spoken up to here; the result box holds it whole.
    static constexpr int spokenLineLimit = 500;

private:
    static QString bannerText(Banner banner);
    void previewChanged(bool loaded);
    Banner bannerNow() const;
    void compose();
    void announce();

    PreviewPane* m_pane;
    QStringList m_lines;
    std::optional<Banner> m_banner;
    bool m_awaitingLoad = false;
    QString m_text;
};

} // namespace korvane
