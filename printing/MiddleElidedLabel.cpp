#include "printing/MiddleElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>

namespace {
// Room for a usual location (a queue's URI, a short folder) whatever the printer shown: the dialog
// keeps one width from printer to printer.
constexpr int ShownCharacters = 40;
constexpr int LeastCharacters = 8;
} // namespace

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent) : QLabel(parent)
{
    // The text is measured as plain text: a location holding "<" is not markup.
    setTextFormat(Qt::PlainText);
}

void MiddleElidedLabel::setFullText(const QString& text)
{
    m_full = text;
    fit();
}

QSize MiddleElidedLabel::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * ShownCharacters + 2 * margin(), QLabel::sizeHint().height()};
}

QSize MiddleElidedLabel::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * LeastCharacters + 2 * margin(), QLabel::minimumSizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void MiddleElidedLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    // A dialog hidden between uses is shown again at the size it had, with no resize to follow.
    fit();
}

void MiddleElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fit();
}

void MiddleElidedLabel::fit()
{
    // Until the label is laid out on the screen its width means nothing: it holds the whole text.
    const QString shown = isVisible() ? fontMetrics().elidedText(m_full, Qt::ElideMiddle,
                                                                 contentsRect().width() - 2 * margin())
                                      : m_full;
    if (shown != text()) setText(shown);
    const QString tip = shown == m_full ? QString() : m_full;
    if (tip != toolTip()) setToolTip(tip);
}
