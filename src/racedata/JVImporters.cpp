/*
 * Registers every JV-Data importer with the record dispatch. Each record type name is paired with
 * its fixed record length and the function that stores it, so the dispatch can find the right
 * importer for a record.
 */
#include "racedata/JVImporters.h"

#include "racedata/JVDispatch.h"

namespace koravel {

void RegisterJVImporters() {
    // Record lengths of the published JV-Data formats, CR LF included.
    const struct {
        const char* name;
        int length;
        JVImporter import;
    } importers[] = {
        {"RA", 1272, ImportRA},  {"SE", 555, ImportSE},    {"AV", 78, ImportAV},      {"WH", 847, ImportWH},
        {"DM", 303, ImportDM},   {"JC", 161, ImportJC},    {"CC", 50, ImportCC},      {"O1", 962, ImportO1},
        {"O2", 2042, ImportO2},  {"O3", 2654, ImportO3},   {"O4", 4031, ImportO4},    {"O5", 12293, ImportO5},
        {"O6", 83285, ImportO6}, {"JKO1", 962, ImportJKO1}, {"HR", 719, ImportHR},    {"H1", 28955, ImportH1},
        {"H6", 102890, ImportH6}, {"YS", 382, ImportYS},   {"WE", 42, ImportWE},      {"TC", 45, ImportTC},
    };
    // Entries are handed over one by one in table order; QLatin1String wraps the plain ASCII names
    // without converting them.
    for (const auto& i : importers)
        SetImporter(QLatin1String(i.name), i.length, i.import);
}

}  // namespace koravel
