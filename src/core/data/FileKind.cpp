/*
 * Chooses how a path is opened from the lower-cased text after its last dot alone, so the file
 * need not exist and its content is not looked at.
 */
#include "core/data/FileKind.h"

#include <QFileInfo>

FileKind fileKindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"vpr")
        return FileKind::Project;
    if (suffix == u"vdb")
        return FileKind::DataBase;
    if (suffix == u"xls" || suffix == u"xlsx" || suffix == u"ods" || suffix == u"fods")
        return FileKind::Workbook;
    if (suffix == u"csv" || suffix == u"tsv" || suffix == u"txt" || suffix == u"dat")
        return FileKind::TextTable;
    return FileKind::Unknown;
}
