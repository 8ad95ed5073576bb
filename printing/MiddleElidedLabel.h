#pragma once
// A one-line label for a text that can be far wider than its window: a printer's location, often a
// folder deep under the user's home. It shows what fits, cut in the middle so that both the start and
// the end of a path stay readable, with the whole text as its tooltip, and it shortens the text again
// whenever its width changes. Its size hints do not follow the text, so picking a printer with a long
// location never widens the dialog or moves its buttons.
#include <QLabel>

class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(QWidget* parent = nullptr);

    // The whole text; text() is the part shown.
    void setFullText(const QString& text);
    QString fullText() const { return m_full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QString m_full;
};
