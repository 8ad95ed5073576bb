/*
 * Builds the small document state the tests run on: text units, a merge table held in memory, and
 * an AppState whose window and printing pointers lead to fakes. A test creates a World, puts a
 * recordset from makeRecordset into its state and then calls the code under test with that state.
 */
#pragma once
// An application state wired to recording windows and an in-memory merge table.
#include "common/FakeWindows.h"
#include "common/TestSupport.h"
#include "document/AppState.h"

#include <initializer_list>
#include <ostream>

namespace doctest {

// Each row must list its values in the order of the columns, since nothing here matches or checks
// them. All fields are Text of width 50, whatever the values hold.
inline std::unique_ptr<engine::Recordset> makeRecordset(const QStringList& columns,
                                                        std::initializer_list<QVector<QVariant>> rows)
{
    auto data = std::make_shared<engine::TableData>();
    data->name = QStringLiteral("T");
    for (const QString& c : columns) data->fields.push_back(engine::Field{c, engine::FieldType::Text, 50});
    for (const auto& r : rows) data->rows.push_back(r);
    return std::make_unique<engine::Recordset>(data);
}

inline TextUnit unit(const QString& text, int type = 0, int justification = 0, const QString& font = "DejaVu Sans",
                     int size = 10)
{
    TextUnit u;
    u.TEXT = text;
    u.TYPE = static_cast<int16_t>(type);
    u.JUSTIFICATION = static_cast<int16_t>(justification);
    u.FONTNAME = font;
    u.FONTSIZE = size;
    return u;
}
inline TextUnit field(const QString& name, int justification = 0) { return unit("<<" + name + ">>", 1, justification); }
inline TextUnit newLine() { return unit("\r\n", 2); }

// The state keeps plain pointers to the fakes beside it, so it may be used only while this World
// lives.
struct World {
    fakes::FakeMainWindow main;
    fakes::FakeDesignWindow design;
    fakes::FakePrinting printing;
    AppState state;
    World()
    {
        state.mainWindow = &main;
        state.designWindow = &design;
        state.printing = &printing;
    }
};

} // namespace doctest
