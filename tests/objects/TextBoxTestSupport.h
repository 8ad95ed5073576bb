#pragma once
// A design with recording windows for the text box tests: the design window's redraw renders every box
// as the template view does (each unit's text in order, a line break as CR LF), so caret positions and
// the unit lookup see the same text as on the real canvas.
#include "common/FakeWindows.h"
#include "document/AppState.h"
#include "platform/UserDialogs.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace textboxtest {

struct Unit {
    QString text;
    int type = 0;
};

// A merge source with these columns and `rows` records (values "r<row>c<col>").
inline void openTable(AppState& state, const QStringList& columns, int rows)
{
    auto data = std::make_shared<engine::TableData>();
    data->name = QStringLiteral("Addresses");
    for (const QString& c : columns) data->fields.push_back(engine::Field{c});
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> row;
        for (int c = 0; c < columns.size(); ++c) row << QStringLiteral("r%1c%2").arg(r).arg(c);
        data->rows.push_back(row);
    }
    state.MergeRecordset = std::make_unique<engine::Recordset>(data);
}

class World {
public:
    AppState state;
    fakes::FakeDesignWindow window;
    fakes::FakeMainWindow main;
    platform::FakeUserDialogs dialogs;
    int current = 0; // the design window's TextBoxIndex

    World()
    {
        state.designWindow = &window;
        state.mainWindow = &main;
        state.dialogs = &dialogs;
        window.onDisplayDocument = [this] { render(); };
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void render()
    {
        for (int i = 0; i < 12; ++i) window.setPlainText(i, plainText(i));
    }

    QString plainText(int box) const
    {
        QString text;
        if (const auto& units = state.TextBoxes[box].Units)
            for (const TextUnit& u : *units) text += u.TEXT;
        return text;
    }

    void show(int box, bool visible = true)
    {
        window.visibility[fakes::FakeDesignWindow::key(ControlKind::rtBox, box)] = visible;
    }

    // Box `box` on the design, holding these units, rendered, caret at 0.
    void fill(int box, std::initializer_list<Unit> units)
    {
        show(box);
        std::vector<TextUnit> list;
        for (const Unit& u : units) {
            TextUnit t;
            t.TEXT = u.text;
            t.TYPE = static_cast<int16_t>(u.type);
            t.FONTNAME = QStringLiteral("Arial");
            t.FONTSIZE = 8;
            list.push_back(t);
        }
        state.TextBoxes[box].Units = list;
        window.setPlainText(box, plainText(box));
        caret(box, 0);
    }

    void caret(int box, int start, int length = 0)
    {
        window.rtBoxes.at(box).selStart = start;
        window.rtBoxes.at(box).selLength = length;
    }
    int caretOf(int box) const { return window.rtBoxes.at(box).selStart; }

    QStringList texts(int box) const
    {
        QStringList list;
        if (const auto& units = state.TextBoxes[box].Units)
            for (const TextUnit& u : *units) list << u.TEXT;
        return list;
    }
    std::vector<int> types(int box) const
    {
        std::vector<int> list;
        if (const auto& units = state.TextBoxes[box].Units)
            for (const TextUnit& u : *units) list.push_back(u.TYPE);
        return list;
    }

    // Opened as the program opens data: the design shows the template.
    void openTable(const QStringList& columns, int rows)
    {
        textboxtest::openTable(state, columns, rows);
        state.DocumentState.TemplateMode = true;
    }
};

} // namespace textboxtest
