/*
 * Opens real message boxes and reads back the text and format they show. The box blocks its
 * caller, so a timer queued beforehand inspects it from inside the box's own event loop and then
 * presses OK, which lets the call return.
 */
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

// Texts of messages carry names and paths the user chose; they are shown as they are, never as markup.
TEST(QtUserDialogs, MessageTextIsPlainWithOneLineBreakPerCrLf)
{
    const std::pair<QString, QString> rows[] = {
        {"Error :5\r\nInvalid procedure call\r\nMRV:2050", "Error :5\nInvalid procedure call\nMRV:2050"},
        {"<b>Field</b> not found", "<b>Field</b> not found"},
        {"<html>C:/A & B/job.mvl", "<html>C:/A & B/job.mvl"},
    };
    for (const auto& [text, shown] : rows) {
        QString seen;
        Qt::TextFormat format = Qt::AutoText;
        // Must be queued before messageBox is called; without the click the call would not return.
        // The captured locals outlive the callback for the same reason.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                seen = box->text();
                format = box->textFormat();
                box->button(QMessageBox::Ok)->click();
            }
        });
        platform::QtUserDialogs dialogs;
        EXPECT_EQ(dialogs.messageBox(text, platform::Msg::OKOnly, "Error"), platform::Msg::OK);
        EXPECT_EQ(seen, shown);
        EXPECT_EQ(format, Qt::PlainText);
    }
}
