#pragma once
// The font dialog in tests: a scripted one that records what it was opened on, and the real one answered
// as a user answers it, its lists clicked, then OK, from a timer once it is up (see ModalAnswer.h).
#include "ModalAnswer.h"
#include "platform/UserDialogs.h"

#include <QDialogButtonBox>
#include <QFontDialog>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace testsupport {

// Scripted dialogs that also record the font each font dialog was opened on.
class FontRequestDialogs : public platform::FakeUserDialogs {
public:
    std::vector<platform::FontChoice> fontRequests;
    std::optional<platform::FontChoice> chooseFont(const platform::FontChoice& initial) override
    {
        fontRequests.push_back(initial);
        return FakeUserDialogs::chooseFont(initial);
    }
};

// Scripted dialogs whose font dialog is the program's real one, over the active window.
class RealFontDialog : public platform::FakeUserDialogs {
public:
    std::optional<platform::FontChoice> chooseFont(const platform::FontChoice& initial) override
    {
        return platform::QtUserDialogs(QApplication::activeWindow()).chooseFont(initial);
    }
};

// The dialog's three lists as it lays them out, or an empty list when it has other ones.
struct FontDialogLists {
    QListView* family = nullptr;
    QListView* style = nullptr;
    QListView* size = nullptr;
};

inline FontDialogLists fontDialogLists(QFontDialog* dialog)
{
    const QList<QListView*> lists = dialog->findChildren<QListView*>();
    if (lists.size() != 3) return {};
    return {lists[0], lists[1], lists[2]};
}

// Clicks the row that reads `text`; true when it became the list's current row.
inline bool clickListRow(QListView* list, const QString& text)
{
    if (!list) return false;
    QAbstractItemModel* model = list->model();
    const QModelIndexList hits = model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    if (hits.isEmpty()) return false;
    list->scrollTo(hits.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(hits.first()).center());
    return list->currentIndex() == hits.first();
}

// Presses OK a moment after the last click, as a user's next click comes.
inline void pressFontDialogOk(QFontDialog* dialog)
{
    QTest::qWait(50);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    if (buttons && buttons->button(QDialogButtonBox::Ok)) buttons->button(QDialogButtonBox::Ok)->click();
}

} // namespace testsupport
