/*
 * Supplies the interface texts in Czech, English and Slovak by numeric identifier. Each language
 * takes a block of identifiers from a base (1000, 2000, 3000), and the entry at offset 0 is the
 * language's own name. The UTF-8 table is converted to Windows-1250 into a map on the first lookup
 * of any kind. GetText, ListLanguages and Text all go through FindEntry, so no call has to come
 * first. Text picks the language from the shared languageBase.
 */
#include "runtime/ResourceLocalizer.h"

#include <algorithm>
#include <climits>
#include <map>

#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"

namespace {
// Identifier is language base plus text number: 2025 is English text 25, "ready".
struct TextEntry {
    int id;
    const char* utf8;
};

// The table as written (UTF-8 source); every entry is one line of at most 255 characters.
constexpr TextEntry kTextEntries[] = {
    // Czech
    {1000, "Čeština"},
    {1001, "Překladač Kvatra Basicu"},
    {1002, "&Program"},
    {1003, "&Spustit"},
    {1004, "Na&stavení"},
    {1005, "Prostř&edí"},
    {1006, "Provedené změny se projeví až poté, co znovu spustíte program."},
    {1007, "&Ok"},
    {1008, "Zrušit"},
    {1009, "&jazyk"},
    {1010, "Nastavení prostředí"},
    {1011, "Nastavení hlasu"},
    {1012, "&Hlasy"},
    {1013, "&Výška"},
    {1014, "&Rychlost"},
    {1015, "Hla&sitost"},
    {1016, "Zvolit hl&as"},
    {1017, "Za&vřít"},
    {1018, "Používání hlasu není povoleno. Povolit jej můžete v menu Nastavení/Zvuky."},
    {1019, "Hlas vybrán."},
    {1020, "&Zvuky"},
    {1021, "Nastavení zvuků"},
    {1022, "Povolit &hlas"},
    {1023, "Vlož data"},
    {1024, "czech"},
    {1025, "hotovo"},
    {1026, "Obrazovka"},
    {1027, "Používat hlas SA&PI5"},
    {1028, "H&lasitost zvuků"},
    {1029, "prázdný řádek"},
    {1030, "konec obrazovky"},
    {1031, "řádek"},
    {1032, "sloupec"},
    {1033, "Kon&ec"},
    {1034, "Ná&pověda"},
    {1035, "O progr&amu"},
    {1036, "O programu"},
    {1037, "verze"},
    {1038, "&Hlas"},
    {1039, "Zvuky &Kvatry"},
    {1040, "Nelze povolit hlas. Žádné hlasy nejsou k dispozici."},
    {1041, "Obrazovka je plná."},
    {1042, "Nelze nalézt soubor"},
    {1043, "Nelze nalézt hlas uvedený v ini souboru:"},
    {1044, "Prosím přepiš"},
    {1045, "U&končit program"},
    {1046, "&Braillská klávesnice"},
    {1047, "Mluvící BASIC pro nevidomé"},
    {1048, "Informace o programu"},
    {1049, "Ikona programu"},
    {1050, "Poznámky"},
    // English
    {2000, "English"},
    {2001, "Kvatra Basic Interpreter"},
    {2002, "&Program"},
    {2003, "&Start"},
    {2004, "&Settings"},
    {2005, "&Environment"},
    {2006, "Your changes will be applied after you restart the program."},
    {2007, "&OK"},
    {2008, "Cancel"},
    {2009, "&Language"},
    {2010, "environment settings"},
    {2011, "Voice settings"},
    {2012, "&Voices"},
    {2013, "&Pitch"},
    {2014, "&Speed"},
    {2015, "Vo&lume"},
    {2016, "&Choose voice"},
    {2017, "&Close"},
    {2018, "The voice is turned off. You can turn it on in the Sounds dialog, menu Settings"},
    {2019, "Voice selected."},
    {2020, "&Sounds"},
    {2021, "Sounds settings"},
    {2022, "Use the &voice"},
    {2023, "Enter data"},
    {2024, "english"},
    {2025, "ready"},
    {2026, "Screen"},
    {2027, "Use SA&PI5 voice"},
    {2028, "Sound vo&lume"},
    {2029, "empty line"},
    {2030, "end of screen"},
    {2031, "line"},
    {2032, "column"},
    {2033, "&Exit"},
    {2034, "Hel&p"},
    {2035, "&About"},
    {2036, "About"},
    {2037, "version"},
    {2038, "&Voice"},
    {2039, "&Kvatra sounds"},
    {2040, "Can't allow voice, no voices are available"},
    {2041, "The screen is full."},
    {2042, "Can't find the file"},
    {2043, "Can't find the voice specified in the ini file:"},
    {2044, "Please retype"},
    {2045, "E&xit program"},
    {2046, "&Braille keyboard"},
    {2047, "A talking BASIC for blind users"},
    {2048, "Product information"},
    {2049, "Program icon"},
    {2050, "Comments"},
    // Slovak
    {3000, "Slovenčina"},
    {3001, "Prekladač Kvatra Basicu"},
    {3002, "&Program"},
    {3003, "&Spustiť"},
    {3004, "Na&stavenia"},
    {3005, "Prostr&edie"},
    {3006, "Vykonané zmeny sa prejavia až po najbližšom spustení programu."},
    {3007, "&Ok"},
    {3008, "Zrušiť"},
    {3009, "&jazyk"},
    {3010, "Nastavenie prostredia"},
    {3011, "Nastavenie hlasu"},
    {3012, "&Hlasy"},
    {3013, "&Výška"},
    {3014, "&Rýchlosť"},
    {3015, "Hla&sitosť"},
    {3016, "Zvoliť hl&as"},
    {3017, "Za&vrieť"},
    {3018, "Používanie hlasu nie je povolené. Povoliť ho môžete v menu Nastavenia/Zvuky."},
    {3019, "Hlas vybratý."},
    {3020, "&Zvuky"},
    {3021, "Nastavenie zvukov"},
    {3022, "Povoliť &hlas"},
    {3023, "Vlož data"},
    {3024, "slovak"},
    {3025, "hotovo"},
    {3026, "Obrazovka"},
    {3027, "Používať hlas SA&PI5"},
    {3028, "H&lasitosť zvukov"},
    {3029, "prázdny riadok"},
    {3030, "koniec obrazovky"},
    {3031, "riadok"},
    {3032, "stĺpec"},
    {3033, "Koni&ec"},
    {3034, "&Pomoc"},
    {3035, "O progr&ame"},
    {3036, "O programe"},
    {3037, "verzia"},
    {3038, "&Hlas"},
    {3039, "Zvuky &Kvatry"},
    {3040, "Nie je možné povoliť hlas. Žiadne hlasy nie sú k dispozícii."},
    {3041, "Obrazovka je plná."},
    {3042, "Nie je možné nájsť súbor"},
    {3043, "Nie je možné nájsť hlas, uvedený v ini súbore:"},
    {3044, "Prosím prepíš"},
    {3045, "U&končiť program"},
    {3046, "&Braillská klávesnica"},
    {3047, "Hovoriaci BASIC pre nevidiacich"},
    {3048, "Informácie o programe"},
    {3049, "Ikona programu"},
    {3050, "Poznámky"},
};

// The table in Windows-1250, keyed by identifier; built on the first lookup.
std::map<int, std::string> textTable;
// Set once the map is filled; from then on textTable is only read.
bool textTableBuilt = false;

// An entry is read into a 256-byte buffer: at most 255 characters and the terminator.
constexpr std::size_t kMaxTextLength = 255;

// Returns a pointer into textTable, which stays valid because the map is not changed after it is
// built; nullptr for an identifier with no entry.
const std::string* FindEntry(int id) {
    if (!textTableBuilt) {
        // Each entry is converted once; with a repeated identifier the later text would win.
        for (const TextEntry& entry : kTextEntries) textTable[entry.id] = Utf8ToCp1250(entry.utf8);
        textTableBuilt = true;
    }
    auto it = textTable.find(id);
    return it == textTable.end() ? nullptr : &it->second;
}
}  // namespace

// Gives an empty string for a sum outside int or without an entry, so a caller cannot tell a
// missing text from an empty one. Example: GetText(3000, 41) looks up 3041, the Slovak "Obrazovka
// je plná." in Windows-1250.
std::string TResourceLocalizer::GetText(int base, int number) {
    std::string result;
    // base + number in a wider type: a stray base must not overflow into a real identifier.
    const long long id = static_cast<long long>(base) + number;
    if (id < INT_MIN || id > INT_MAX) return result;
    if (const std::string* entry = FindEntry(static_cast<int>(id)))
        result = entry->substr(0, std::min(entry->size(), kMaxTextLength));
    return result;
}

// Walks the bases 1000, 2000, 3000, … and stops at the first with no offset-0 entry, so the table
// here yields three (name, base) pairs: Czech, English, Slovak. A gap in the bases would hide
// every language after it.
std::vector<std::pair<std::string, int>> TResourceLocalizer::ListLanguages() {
    std::vector<std::pair<std::string, int>> languages;
    for (int base = 1000;; base += 1000) {
        if (!FindEntry(base)) break;
        // The name comes through GetText, so it is in Windows-1250 and cut to 255 characters like
        // any other text.
        languages.emplace_back(GetText(base, 0), base);
    }
    return languages;
}

// Reads languageBase at each call; a base with no entries in the table gives an empty string for
// every number.
std::string Text(int number) { return TResourceLocalizer::GetText(languageBase, number); }
