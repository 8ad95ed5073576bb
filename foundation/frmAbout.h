#pragma once
// The splash at start-up and the About box: product, version and compile date in the user's language.
// It closes itself after 4.5 seconds or on a click of its panel, and hands over to the main window.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QFrame;
class QTimer;
struct AppContext;

// "M/D/YYYY  Rev. N" from the program file's modification date; "01/04/2005" when there is no such file.
QString CompileDateText(const QString& programFilePath, int revision);

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // showMainWindow runs when the box closes by its timer or a click (empty: nothing to show).
    frmAbout(AppContext& ctx, std::function<void()> showMainWindow, QWidget* parent = nullptr);

    void Form_Load();
    // Shows the box modally until it has handed over; a timer or click that lands while the box is
    // still being shown counts too, so the loop never waits for a close that already happened.
    void runModal();
    bool handedOver() const { return m_handedOver; }
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCompileDate = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Frame1 = nullptr;
    QTimer* Timer1 = nullptr;

public slots:
    void Timer1_Timer();
    void Frame1_Click();

    // Escape and the window's close button close the splash like a click: it still hands over.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handOver();
    AppContext& m_ctx;
    std::function<void()> m_showMainWindow;
    bool m_handedOver = false;
};
