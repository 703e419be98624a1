/*
 * Holds the program's texts in Czech, English and Slovak, each under an identifier that is a
 * language base plus a text number, and hands them out by number. The entries are written once as
 * UTF-8. On the first lookup they pass through Utf8ToCp1250 into a map from identifier to text,
 * and every later lookup reads that map. GetText looks up base + number and cuts the text to
 * kMaxTextLength. Text uses the current languageBase, TextWith fills the %1 and %2 placeholders,
 * and ListLanguages walks the bases 1000, 2000 and so on.
 */
#include "runtime/TextTable.h"

#include <algorithm>
#include <climits>
#include <map>

#include "runtime/SharedFlags.h"
#include "runtime/cp1250.h"

namespace {
// One row of the source table, read only by FindEntry's first call; the UTF-8 source is not
// consulted after that.
struct TextEntry {
    // The language base (1000, 2000 or 3000 in this table) plus the text number, the same sum that
    // GetText forms.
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
    {1051, "&Otevřít..."},
    {1052, "Zas&tavit"},
    {1053, "Otevřít program"},
    {1054, "Hra taňec (vestavěná)"},
    {1055, "zastaveno"},
    {1056, "Napiš prosím číslo."},
    {1057, "Chyba zápisu na řádku %1: %2"},
    {1058, "%2 na řádku %1"},
    {1059, "očekáváno %1"},
    {1060, "očekáván výraz"},
    {1061, "očekávána proměnná"},
    {1062, "očekáváno číslo řádku"},
    {1063, "čísla řádků musí stoupat"},
    {1064, "řádek %1 neexistuje"},
    {1065, "neznámý příkaz %1"},
    {1066, "text bez koncových uvozovek"},
    {1067, "nečekané %1"},
    {1068, "Nelze přečíst program %1"},
    {1069, "Dělení nulou"},
    {1070, "RETURN bez GOSUB"},
    {1071, "Index mimo rozsah DIM"},
    {1072, "Nesouhlasí typ"},
    {1073, "NEXT bez FOR"},
    {1074, "FOR bez NEXT"},
    {1075, "Pole už je rozměřeno"},
    {1076, "Neplatný argument"},
    {1077, "Příliš mnoho vnořených GOSUB"},
    {1078, "Příliš dlouhý text"},
    {1079, "Příliš velké pole"},
    {1080, "Dosažen limit kroků"},
    {1081, "příliš hluboké vnoření"},
    {1082, "za %1 nic není"},
    {1083, "Zadejte znovu od začátku"},
    {1084, "Došla data příkazu DATA"},
    {1085, "Funkce %1 není definována"},
    {1086, "vstup skončil"},
    {1087, "položka DATA %1 není číslo"},
    {1088, "Nedostatek paměti"},
    {1089, "text delší než 65535 znaků"},
    {1090, "nečekaný znak %1"},
    {1091,
     "%1 není obraz paměti tohoto programu (má %2 bajtů místo 65536). Načte se z něj, co jde, ale nic se do něj "
     "neuloží: zůstane, jak je."},
    {1092, "%1 je složka, ne obraz paměti. Paměť začíná prázdná a do složky se nic neuloží."},
    {1093, "Obraz paměti nebyl uložen: %1 zůstává, jak byl nalezen při spuštění."},
    {1094, "Obraz paměti nelze uložit do %1: %2"},
    {1095, "Braillský řá&dek"},
    // The debugger: a variable and its value, and the separator between them in a list.
    {1096, "%1 je %2"},
    {1097, ", "},
    {1140, "Program není zastaven v ladění."},
    {1141, "Příkaz nepoužívá žádné proměnné."},
    {1142, "Jméno proměnné"},
    {1143, "Taková proměnná neexistuje."},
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
    {2051, "&Open..."},
    {2052, "S&top"},
    {2053, "Open program"},
    {2054, "Dance game (built-in)"},
    {2055, "stopped"},
    {2056, "Type a number, please."},
    {2057, "Syntax error in line %1: %2"},
    {2058, "%2 in line %1"},
    {2059, "%1 expected"},
    {2060, "expression expected"},
    {2061, "variable expected"},
    {2062, "line number expected"},
    {2063, "line numbers must increase"},
    {2064, "line %1 does not exist"},
    {2065, "unknown statement %1"},
    {2066, "text without closing quote"},
    {2067, "unexpected %1"},
    {2068, "Cannot read the program %1"},
    {2069, "Division by zero"},
    {2070, "RETURN without GOSUB"},
    {2071, "Index outside its DIM"},
    {2072, "Type mismatch"},
    {2073, "NEXT without FOR"},
    {2074, "FOR without NEXT"},
    {2075, "Array already dimensioned"},
    {2076, "Invalid argument"},
    {2077, "Too many nested GOSUBs"},
    {2078, "Text too long"},
    {2079, "Array too big"},
    {2080, "Step limit reached"},
    {2081, "nested too deeply"},
    {2082, "nothing after %1"},
    {2083, "Redo from start"},
    {2084, "Out of DATA"},
    {2085, "Function %1 is not defined"},
    {2086, "input ended"},
    {2087, "DATA item %1 is not a number"},
    {2088, "Out of memory"},
    {2089, "text longer than 65535 characters"},
    {2090, "unexpected character %1"},
    {2091,
     "%1 is not a memory image of this program (it has %2 bytes, not 65536). What it holds is read, but nothing is "
     "saved into it: it stays as it is."},
    {2092, "%1 is a folder, not a memory image. The memory starts empty, and nothing is saved into the folder."},
    {2093, "The memory image was not saved: %1 stays as it was found at start-up."},
    {2094, "Cannot save the memory image to %1: %2"},
    {2095, "Braille &display"},
    {2096, "%1 is %2"},
    {2097, ", "},
    {2140, "The program is not paused."},
    {2141, "The statement uses no variables."},
    {2142, "Variable name"},
    {2143, "No such variable."},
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
    {3051, "&Otvoriť..."},
    {3052, "Zas&taviť"},
    {3053, "Otvoriť program"},
    {3054, "Hra taňec (vstavaná)"},
    {3055, "zastavené"},
    {3056, "Napíš prosím číslo."},
    {3057, "Chyba zápisu v riadku %1: %2"},
    {3058, "%2 v riadku %1"},
    {3059, "očakáva sa %1"},
    {3060, "očakáva sa výraz"},
    {3061, "očakáva sa premenná"},
    {3062, "očakáva sa číslo riadku"},
    {3063, "čísla riadkov musia stúpať"},
    {3064, "riadok %1 neexistuje"},
    {3065, "neznámy príkaz %1"},
    {3066, "text bez koncových úvodzoviek"},
    {3067, "neočakávané %1"},
    {3068, "Nie je možné prečítať program %1"},
    {3069, "Delenie nulou"},
    {3070, "RETURN bez GOSUB"},
    {3071, "Index mimo rozsahu DIM"},
    {3072, "Nesúhlasí typ"},
    {3073, "NEXT bez FOR"},
    {3074, "FOR bez NEXT"},
    {3075, "Pole je už rozmerané"},
    {3076, "Neplatný argument"},
    {3077, "Príliš veľa vnorených GOSUB"},
    {3078, "Príliš dlhý text"},
    {3079, "Príliš veľké pole"},
    {3080, "Dosiahnutý limit krokov"},
    {3081, "príliš hlboké vnorenie"},
    {3082, "za %1 nič nie je"},
    {3083, "Zadajte znova od začiatku"},
    {3084, "Došli údaje príkazu DATA"},
    {3085, "Funkcia %1 nie je definovaná"},
    {3086, "vstup skončil"},
    {3087, "položka DATA %1 nie je číslo"},
    {3088, "Nedostatok pamäte"},
    {3089, "text dlhší ako 65535 znakov"},
    {3090, "neočakávaný znak %1"},
    {3091,
     "%1 nie je obraz pamäte tohto programu (má %2 bajtov namiesto 65536). Načíta sa z neho, čo sa dá, ale nič sa doň "
     "neuloží: zostane, ako je."},
    {3092, "%1 je priečinok, nie obraz pamäte. Pamäť začína prázdna a do priečinka sa nič neuloží."},
    {3093, "Obraz pamäte nebol uložený: %1 zostáva, ako bol nájdený pri spustení."},
    {3094, "Obraz pamäte nie je možné uložiť do %1: %2"},
    {3095, "Braillovský &riadok"},
    {3096, "%1 je %2"},
    {3097, ", "},
    {3140, "Program nie je zastavený v ladení."},
    {3141, "Príkaz nepoužíva žiadne premenné."},
    {3142, "Meno premennej"},
    {3143, "Taká premenná neexistuje."},
};

// The table in Windows-1250, keyed by identifier; built on the first lookup.
std::map<int, std::string> textTable;
// Set once textTable holds every entry, so the conversion runs only once. ResetSharedFlags does
// not touch it, so the built table outlives a reset and serves every language without being
// rebuilt.
bool textTableBuilt = false;

// An entry is read into a 256-byte buffer: at most 255 characters and the terminator.
constexpr std::size_t kMaxTextLength = 255;

// Returns the text stored under id, or nullptr when the table has none. The pointer points into
// textTable, which nothing changes after the build, and std::map keeps its elements in place, so
// the pointer stays valid.
const std::string* FindEntry(int id) {
    if (!textTableBuilt) {
        // If two entries shared an identifier, the later one would replace the earlier one,
        // because assigning into the map overwrites.
        for (const TextEntry& entry : kTextEntries) textTable[entry.id] = Utf8ToCp1250(entry.utf8);
        // Set only after the loop, so one pass builds the whole table before any lookup reads it.
        textTableBuilt = true;
    }
    auto it = textTable.find(id);
    return it == textTable.end() ? nullptr : &it->second;
}
}  // namespace

// Returns the text of base + number, or an empty string when that identifier is outside the int
// range or has no entry. For example, GetText(2000, 7) looks up 2007 and gives "&OK", while
// GetText(2000, 98) looks up 2098, which this table lacks, and gives an empty string.
std::string TextTable::GetText(int base, int number) {
    // Starts empty, so each failing case below returns an empty string rather than a partial text.
    std::string result;
    // base + number in a wider type: a stray base must not overflow into a real identifier.
    const long long id = static_cast<long long>(base) + number;
    // Example: a base of INT_MAX with number 1 sums to INT_MAX + 1 in long long. That fails this
    // test and yields an empty string instead of wrapping round to a negative identifier.
    if (id < INT_MIN || id > INT_MAX) return result;
    // An entry longer than kMaxTextLength is cut to its first 255 bytes; every shown entry is well
    // under that.
    if (const std::string* entry = FindEntry(static_cast<int>(id)))
        result = entry->substr(0, std::min(entry->size(), kMaxTextLength));
    return result;
}

// Walks the bases 1000, 2000, 3000 and so on, and stops at the first base that has no entry of its
// own, meaning no text number 0. With this table it returns three pairs, each holding a language's
// own name and its base, in base order with Czech first. A language at 4000 would be listed only
// if it had entry 4000, and no base after a missing one is ever tried.
std::vector<std::pair<std::string, int>> TextTable::ListLanguages() {
    std::vector<std::pair<std::string, int>> languages;
    // The loop has no upper bound; it ends only through the break below, which here happens at
    // base 4000.
    for (int base = 1000;; base += 1000) {
        if (!FindEntry(base)) break;
        languages.emplace_back(GetText(base, 0), base);
    }
    return languages;
}

// Looks the number up in the language that languageBase selects; a languageBase with no entries
// makes every text empty.
std::string Text(int number) { return TextTable::GetText(languageBase, number); }

std::string TextWith(int number, const std::string& first, const std::string& second) {
    const std::string pattern = Text(number);
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Only %1 and %2 are placeholders: a % before any other character, or at the end of the
        // pattern, is copied as it is, so "%3" stays literal. Inserted text is not scanned again,
        // so a first argument that itself holds "%2" appears unchanged.
        if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            out += pattern[i + 1] == '1' ? first : second;
            // Skips the digit just consumed, so it is not copied after the inserted text.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    // A number with no entry gives an empty pattern and so an empty result, whatever first and
    // second hold.
    return out;
}
