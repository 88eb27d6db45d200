#pragma once
// What every window of the program shares for the whole run: the bank connection, the
// settings file, the way to prompt the user and the one error display.
#include "formats/ini/IniFile.h"
#include "store/Database.h"
#include "ui/ErrorDisplay.h"
#include "ui/Prompter.h"

namespace bramel {

struct AppContext {
    Database& db;
    IniFile& settings;
    Prompter& prompter;
    ErrorDisplay& errors;
};

}  // namespace bramel
