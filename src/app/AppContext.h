#pragma once
// What every window of the program shares for the whole run: the bank connection, the
// settings file, the way to prompt the user and the one error display.
#include "app/ErrorDisplay.h"
#include "app/Prompter.h"
#include "settings/IniFile.h"
#include "store/Database.h"

namespace bramel {

struct AppContext {
    Database& db;
    IniFile& settings;
    Prompter& prompter;
    ErrorDisplay& errors;
};

}  // namespace bramel
