#pragma once
// Trees and rows as short texts, so that a table of cases reads as what the screen shows.

#include "business_logic/business_to_ui_model/tree/folder_tree.h"

#include <QStringList>

namespace kelvaro::testing {

// "Mail, Perso(Forum, Bank(Loan)), Work()": credentials, then folders with their content.
inline QString treeText(const FolderTree& node) {
    QStringList parts;
    for (const auto& element : node.credentials) parts.append(element->name);
    for (const auto& sub : node.subfolders)
        parts.append(sub->name + QLatin1Char('(') + treeText(*sub) + QLatin1Char(')'));
    return parts.join(QStringLiteral(", "));
}

// One row per line: depth, name, then "+" when folded and "!" when forced open.
inline QStringList rowsText(const FolderRows& rows) {
    QStringList lines;
    for (const auto& row : rows) {
        QString line = QString::number(row.depth) + QLatin1Char(' ') + row.element->name;
        if (row.isFolded) line += QLatin1Char('+');
        if (row.isForcedUnfolded) line += QLatin1Char('!');
        lines.append(line);
    }
    return lines;
}

}  // namespace kelvaro::testing
