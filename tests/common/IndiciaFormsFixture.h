#pragma once
// A small indicia forms database written with the engine's writer into a fresh folder, with a little
// picture for each row whose picture name does not start with "missing".
#include "datasources/engine/SqliteDriver.h"
#include "document/IndiciaFormsTable.h"
#include "document/IndiciaForms.h"

#include <QImage>
#include <QTemporaryDir>
#include <vector>

namespace formstest {

struct Row {
    int id;
    QString name, picture, language;
    double x, y;
};

class FormsFolder {
public:
    explicit FormsFolder(const std::vector<Row>& rows)
    {
        auto db = engine::CreateDatabase(dbPath());
        const engine::TableDef def = indicia::FormsTableDef();
        db->AppendTableDef(def);
        for (const Row& r : rows) {
            db->AddRow(def.Name, {{"ID", r.id}, {"IndiciaName", r.name}, {"IndiciaPicture", r.picture},
                                  {"language_code", r.language}, {"CPCpositionX", r.x}, {"CPCpositionY", r.y}});
            if (!r.picture.startsWith(QLatin1String("missing"))) {
                QImage image(40, 20, QImage::Format_Grayscale8);
                image.fill(r.id * 10);
                image.save(dir.filePath(r.picture), "PNG");
            }
        }
        db->Close();
    }
    QString dbPath() const { return dir.filePath(QStringLiteral("Calvorim.mdb")); }
    indicia::IndiciaForms forms() const { return indicia::IndiciaForms(dbPath(), dir.path()); }

    QTemporaryDir dir;
};

} // namespace formstest
