#pragma once
// How a text merge file is read, as the text-format and fixed-length dialogs record it. The design
// model keeps the same fields in its schema record and copies them to and from this.
#include "datasources/modSchema.h"

#include <QString>
#include <cstdint>

struct TextFormatChoice {
    int16_t DELIMITTYPE = 0; // 1 tab, 2 fixed length, 3 DELIMITER, 4 CSV, 5 label format
    modSchema::WidthList COLWIDTH;
    QString DELIMITER;
    bool HeaderRow = false;
};
