/*
 * Shows one recording as four labels stacked down a white page. loadView() creates the labels
 * without text; each appearance runs layout(), which builds the texts from m_show, measures them
 * in whole lines and places each label below the one before. The y position returned by
 * layoutLabel() carries the stack downwards. A changed record therefore reaches the labels at the
 * next appearance.
 */
#include "screens/devices/recorder/TivoShowViewController.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QTextLayout>

#include "platform/DateFormatter.h"

namespace {
// Key of the dynamic property through which layoutLabel() leaves its line count on the label for
// numberOfLines() to read.
const char* const linesProperty = "numberOfLines";

QFont helvetica(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QLabel* makeLabel(QWidget* parent, const QFont& font, const QColor& color, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps any markup-like characters in the listing's texts visible as typed.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // The width must be set here, because layoutLabel() reads it back from the label to wrap the
    // text; the height is set at layout.
    label->resize(TivoShowViewController::labelWidth, 0);
    return label;
}

QString text(const ShowRecord& show, const char* key) {
    return show.value(QString::fromLatin1(key)).toString();
}
} // namespace

TivoShowViewController::TivoShowViewController(QObject* parent)
    : ViewController(parent) {}

QWidget* TivoShowViewController::loadView() {
    // The layout: a white page with the title large and bold, the recorded lines and the
    // synopsis in the body size, the episode in bold between them.
    auto* view = new QWidget;
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, Qt::white);
    view->setPalette(palette);
    m_showTitle = makeLabel(view, helvetica(20, true), Qt::black, QStringLiteral("showTitle"));
    m_recorded = makeLabel(view, helvetica(14, false), QColor(0x4c, 0x56, 0x6c), QStringLiteral("recorded"));
    m_episode = makeLabel(view, helvetica(16, true), Qt::black, QStringLiteral("episode"));
    m_synopsis = makeLabel(view, helvetica(14, false), Qt::black, QStringLiteral("synopsis"));
    return view;
}

// This and the three accessors below call view() first, since the label pointers are set in
// loadView() and would be null before it.
QLabel* TivoShowViewController::showTitle() {
    view();
    return m_showTitle;
}

QLabel* TivoShowViewController::recorded() {
    view();
    return m_recorded;
}

QLabel* TivoShowViewController::episode() {
    view();
    return m_episode;
}

QLabel* TivoShowViewController::synopsis() {
    view();
    return m_synopsis;
}

// Gives 0 for a null label and for one not laid out yet, as an unset property converts to 0.
int TivoShowViewController::numberOfLines(const QLabel* label) {
    return label ? label->property(linesProperty).toInt() : 0;
}

int TivoShowViewController::lineHeight(const QFont& font) {
    return QFontMetrics(font).boundingRect(QStringLiteral("Yep")).height();
}

// Builds one line per known fact, such as "Recorded: ...", then "Duration: 30 min.", then
// "Channel: 7". An empty duration or station adds no line, and a record without a "recorded" entry
// gives an empty string.
QString TivoShowViewController::recordedText(const ShowRecord& show) {
    if (!show.contains(QStringLiteral("recorded")))
        return {};
    const QDateTime when = show.value(QStringLiteral("recorded")).toDateTime();
    static const DateFormatter format(QStringLiteral("M/d/yyyy h:mm a"));
    QString result = QStringLiteral("Recorded: %1").arg(format.format(when));
    const QString duration = text(show, "duration");
    if (!duration.isEmpty())
        result = QStringLiteral("%1\nDuration: %2 min.").arg(result, duration);
    const QString station = text(show, "station");
    if (!station.isEmpty())
        result = QStringLiteral("%1\nChannel: %2").arg(result, station);
    return result;
}

QString TivoShowViewController::synopsisText(const ShowRecord& show) {
    QString synopsis = text(show, "synopsis");
    // The placeholder goes in before the rating is added, so a recording with a rating but no
    // synopsis shows both.
    if (synopsis.isEmpty())
        synopsis = QStringLiteral("(No synopsis available.)");
    synopsis.replace(QStringLiteral(". Copyright"), QStringLiteral(".\nCopyright"));
    const QString rating = text(show, "rating");
    if (!rating.isEmpty())
        synopsis = QStringLiteral("%1\n\n%2").arg(synopsis, rating);
    return synopsis;
}

int TivoShowViewController::wrappedLineCount(const QFont& font, int width, const QString& text) {
    // The lines the text takes, wrapped at word boundaries (a word longer than the width breaks
    // anywhere); every line break starts a line, an empty one included.
    QString laidOut = text;
    // QTextLayout lays out a single paragraph and does not break at '\n', so line breaks are
    // turned into line separators first. "a\n\nb" then counts as three lines.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    int count = 0;
    layout.beginLayout();
    // Each line needs its width before the next is created, because that decides where the
    // following line starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
    }
    layout.endLayout();
    return count;
}

int TivoShowViewController::layoutLabel(QLabel* label, const QString& text, int y, int maximumHeight,
                                        int maximumLines) {
    const int h = lineHeight(label->font());
    const int width = label->width();
    // Measured in whole lines of the font, as many as fit within the maximum height.
    int lines = h > 0 ? std::min(wrappedLineCount(label->font(), width, text), maximumHeight / h) : 0;
    if (maximumLines > 0)
        lines = std::min(lines, maximumLines);
    label->setText(text);
    label->setGeometry(labelX, y, width, lines * h);
    label->setProperty(linesProperty, lines);
    // Needed because layout() may have hidden this label for an earlier record.
    label->show();
    return y + lines * h;
}

// Stacks the labels with gaps of 8, 16 and 8. A hidden label leaves the cursor alone, so the next
// one moves up into its place: with the title ending at 58 and nothing recorded, the episode
// starts at 74.
void TivoShowViewController::layout() {
    view();
    int cursor = layoutLabel(m_showTitle, text(m_show, "title"), 10, 90, 2);
    const QString when = recordedText(m_show);
    if (m_show.contains(QStringLiteral("recorded"))) {
        cursor = layoutLabel(m_recorded, when, cursor + 8, 90, 2);
    } else {
        m_recorded->hide();
    }
    const QString episode = text(m_show, "episode");
    if (!episode.isEmpty())
        cursor = layoutLabel(m_episode, episode, cursor + 16, 90, 2);
    else
        m_episode->hide();
    // A line limit of 0 means none, leaving the height of 180 as the bound on the synopsis.
    layoutLabel(m_synopsis, synopsisText(m_show), cursor + 8, 180, 0);
}

void TivoShowViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    setTitle(QStringLiteral("Details"));
    layout();
}
