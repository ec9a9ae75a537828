#pragma once

#include <QString>

namespace koravel {

// Creates a new kd.mdb at `path`, encrypted with `password`: every table of
// `schemaFile` and the code lists of `codeTableFile` (tab-separated, header
// Code, Val, Name1 ...). Refuses to overwrite an existing file.
// Gives the number of code rows written.
int CreateKdMdb(const QString& path, const QString& password, const QString& schemaFile,
                const QString& codeTableFile);

}  // namespace koravel
