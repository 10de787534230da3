#pragma once

#include <QFont>
#include <QPointer>

#include "model/Tivo.h"
#include "ui/ViewController.h"

class QLabel;

// The details of one recording: its title, when and where it was recorded, the episode and the
// synopsis, stacked from the top. Each label is as tall as its text needs in whole lines of its
// font (the title, recorded and episode labels at most two lines), laid out each time the screen
// appears.
class TivoShowViewController : public ViewController {
    Q_OBJECT
public:
    // The layout: every label starts at x = 10 and is this wide.
    static constexpr int labelX = 10;
    static constexpr int labelWidth = 300;

    explicit TivoShowViewController(QObject* parent = nullptr);

    const ShowRecord& show() const { return m_show; }
    void setShow(const ShowRecord& show) { m_show = show; }

    QLabel* showTitle();
    QLabel* recorded();
    QLabel* episode();
    QLabel* synopsis();
    // The number of lines a label was given at the last layout.
    static int numberOfLines(const QLabel* label);

    // The texts the labels get (absent: the label is hidden).
    static QString recordedText(const ShowRecord& show);
    static QString synopsisText(const ShowRecord& show);
    // The height of one line of text in a font: that of "Yep".
    static int lineHeight(const QFont& font);
    // The number of lines `text` takes in `font` wrapped to `width`.
    static int wrappedLineCount(const QFont& font, int width, const QString& text);

    void viewWillAppear(bool animated) override;

protected:
    QWidget* loadView() override;

private:
    // Sets the label's text and frame (at `y`, at most `maximumHeight` tall, at most `maximumLines`
    // lines when positive) and returns its bottom edge.
    static int layoutLabel(QLabel* label, const QString& text, int y, int maximumHeight, int maximumLines);
    void layout();

    ShowRecord m_show;
    QPointer<QLabel> m_showTitle;
    QPointer<QLabel> m_recorded;
    QPointer<QLabel> m_episode;
    QPointer<QLabel> m_synopsis;
};
