// Windows' own ICU, loaded at run time so that the programs import only
// KERNEL32 and msvcrt and still start on a Windows without it: icu.dll
// since Windows 10 1903, icuuc.dll with icuin.dll (collation) since 1703.
// Both export ICU's C functions under their plain names.
#include "icu_api.h"

#include <windows.h>

namespace tavlon::engine::icu {
namespace {

HMODULE system_library(const wchar_t* name)
{
    // System32 only: a DLL of the same name beside the index is not loaded.
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// Sets function to library's export name; false when it lacks it.
template <typename Function>
bool find(HMODULE library, const char* name, Function& function)
{
    FARPROC found = GetProcAddress(library, name);
    // An exported function called through its own declared type.
    function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));  // NOLINT
    return found != nullptr;
}

// The locale's index letters, which the engine does without where one of
// them is missing: all of them, or none.
void fill_index_letters(HMODULE common, HMODULE collation, Api& api)
{
    const bool found = find(collation, "ulocdata_open", api.ulocdata_open) &&
                       find(collation, "ulocdata_close", api.ulocdata_close) &&
                       find(collation, "ulocdata_getExemplarSet", api.ulocdata_getExemplarSet) &&
                       find(common, "uset_openEmpty", api.uset_openEmpty) &&
                       find(common, "uset_close", api.uset_close) &&
                       find(common, "uset_getItemCount", api.uset_getItemCount) &&
                       find(common, "uset_getItem", api.uset_getItem);
    if (!found) {
        api.ulocdata_open = nullptr;
    }
}

// Fills api from the common library and the collation one (the same
// module for icu.dll); names the first function missing.
std::string fill(HMODULE common, HMODULE collation, Api& api)
{
    struct Need {
        bool found;
        const char* name;
    };
    const Need needs[] = {
        {find(collation, "ucol_open", api.ucol_open), "ucol_open"},
        {find(collation, "ucol_openRules", api.ucol_openRules), "ucol_openRules"},
        {find(collation, "ucol_getRules", api.ucol_getRules), "ucol_getRules"},
        {find(collation, "ucol_setAttribute", api.ucol_setAttribute), "ucol_setAttribute"},
        {find(collation, "ucol_getSortKey", api.ucol_getSortKey), "ucol_getSortKey"},
        {find(collation, "ucol_strcoll", api.ucol_strcoll), "ucol_strcoll"},
        {find(collation, "ucol_close", api.ucol_close), "ucol_close"},
        {find(common, "u_charType", api.u_charType), "u_charType"},
        {find(common, "u_toupper", api.u_toupper), "u_toupper"},
        {find(common, "u_tolower", api.u_tolower), "u_tolower"},
        {find(common, "u_strToUpper", api.u_strToUpper), "u_strToUpper"},
        {find(common, "uscript_getScript", api.uscript_getScript), "uscript_getScript"},
        {find(common, "u_errorName", api.u_errorName), "u_errorName"},
        {find(common, "unorm2_getNFDInstance", api.unorm2_getNFDInstance), "unorm2_getNFDInstance"},
        {find(common, "unorm2_normalize", api.unorm2_normalize), "unorm2_normalize"},
        {find(common, "u_getVersion", api.u_getVersion), "u_getVersion"},
    };
    for (const Need& need : needs) {
        if (!need.found) {
            return std::string("Windows' ICU lacks ") + need.name;
        }
    }
    fill_index_letters(common, collation, api);
    return {};
}

Loading load_once()
{
    static Api api;
    HMODULE common = system_library(L"icu.dll");
    HMODULE collation = common;
    if (common == nullptr) {
        common = system_library(L"icuuc.dll");
        collation = system_library(L"icuin.dll");
    }
    if (common == nullptr || collation == nullptr) {
        return {nullptr,
                "this Windows has no ICU (icu.dll, or icuuc.dll and icuin.dll), which sorting needs: "
                "Windows 10 version 1703 or later has it"};
    }
    std::string problem = fill(common, collation, api);
    if (!problem.empty()) {
        return {nullptr, problem};
    }
    return {&api, {}};
}

}  // namespace

const Loading& load()
{
    static const Loading loading = load_once();
    return loading;
}

}  // namespace tavlon::engine::icu
