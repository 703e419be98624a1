// The dance memory game ("hra taňec"), translated from its BASIC source. The GOSUB and
// RETURN of the source are kept: the routine is a loop over points, one case per point.
// GOSUB pushes a return code onto `gosubStack` and continues at a subroutine; RETURN pops
// the code into `returnCode` and continues at the point that the code names. A code that
// names no point, or an empty stack, ends the routine.

#include "program/DanceGame.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Builtins.h"
#include "runtime/Input.h"
#include "runtime/Screen.h"
#include "runtime/Sounds.h"
#include "runtime/cp1250.h"

IntStack gosubStack = nullptr;
int32_t returnCode = 0;

namespace {

constexpr int kCouples = 101;  // couples 0..100
constexpr double kLastLevel = 100;

// The program's variables; every run starts with all numbers 0 and all texts empty.
struct ProgramVariables {
    double games = 0;   // games begun in this run
    double level = 0;   // number of the last couple of the current game
    double index = 0;   // couple being shown, asked or read out
    double record = 0;  // best level of a finished game of this run; 0 means none yet
    double draw = 0;    // last random name number, 1..21
    double hour = 0;    // hour of day at the start of the run
    double sweep = 0;   // loop counters of the tunes
    double repeat = 0;
    std::array<std::string, kCouples> boys;   // "jozef "
    std::array<std::string, kCouples> girls;  // "so zuzanou"
    std::string answer;                       // last key or typed answer
};
ProgramVariables vars;

// The program's texts, in Windows-1250. The spellings are the program's own.
std::string T(std::string_view utf8) { return Utf8ToCp1250(utf8); }

const std::string kGoodDay = T("dobrý ďeň;");
const std::string kGoodMorning = T("dobré ráno;");
const std::string kGoodEvening = T("dobrý večer;");
const std::string kTitle = T(";hra taňec.");
const std::string kRulesPrompt = T(";keď chceš pravidlá stlač hociktorú klávesu okrem medzerníka.");
const std::string kRules1 = T(";stručné pravidlá.");
const std::string kRules2 = T(";táto hra precvičí tvoju pameť na mená.");
const std::string kRules3 =
    T(";na začiatku predstavím jeden taňečný pár. tvojou úlohou buďe napísať mená oboch "
      "taňečníkov. k napísaňiu ťa vyzve takýto signál.");
const std::string kRules4 = T(";keď mená napíšeš správňe pridám ďalší pár.");
const std::string kRules5 = T(";príklad zapísaňia taňečného páru:");
const std::vector<std::string> kExampleLines = {T(";jozef,;"),      T(";,medzerník,;"), T(";,s, alebo ,so,;"),
                                                T(";,medzerník,;"), T(";,zuzanou,;"),   T(";,pravá horná klávesa.")};
const std::string kRulesAgain = T(";keď chceš ešťe raz zopakovať pravidlá, stlač hociktorú klávesu okrem medzerníka.");
const std::string kDanced = T(";na zábave tancovali:");
const std::string kWriteCouple = T("zapíš pár.");
const std::string kBlank = " ";
const std::string kExhausted = T(";vyčerpal si všetky možnosti!");
const std::string kCorrect = T(";správňe!");
const std::string kWrong = T(";chyba! správna odpoveď je:");
const std::string kScore = T("počet správnych odpovedí,");
const std::string kRecordTie = T("vyrovnaňie doterajšieho rekordu.");
const std::string kNewRecord = T("nový rekord. doterajší bol");
const std::string kTime = T(";čas:,;");
const std::string kContinuePrompt = T(";keď chceš pokračovať v hre stlač hociktorú klávesu okrem medzerníka.");
const std::string kGameCount = T(";počet hier");
const std::string kLongestGame = T(";najdlhšia hra");
const std::array<std::string, 5> kPairsInWords = {"", T("jeden správňe zapísaný pár."), T("dva správňe zapísané páry."),
                                                  T("tri správňe zapísané páry."), T("štyri správňe zapísané páry.")};
const std::string kPairsAfterNumber = T("správňe zapísaných párov.");

// Names 1..21; entry 0 stands unused.
const std::array<std::string, 22> kBoys = {
    "",           T("adam "), T("braňo "), T("cyril "), T("dušan "), T("emil "),  T("filip "),   T("gusto "),
    T("hubert "), T("ivan "), T("jozef "), T("karol "), T("laco "),  T("milan "), T("norbert "), T("ondrej "),
    T("peter "),  T("rudo "), T("stano "), T("tomáš "), T("vlado "), T("zdeno ")};
const std::array<std::string, 22> kGirls = {"",
                                            T("s alenou"),
                                            T("s boženou"),
                                            T("s cecíliou"),
                                            T("s darinou"),
                                            T("s evou"),
                                            T("s františkou"),
                                            T("s gabikou"),
                                            T("s helenou"),
                                            T("s ivetou"),
                                            T("s jarmilou"),
                                            T("s katarínou"),
                                            T("s lujzou"),
                                            T("s máriou"),
                                            T("s natašou"),
                                            T("s olgou"),
                                            T("s pavlou"),
                                            T("s renatou"),
                                            T("so svetlanou"),
                                            T("s tamarou"),
                                            T("s vierou"),
                                            T("so zuzanou")};

// Any number outside 2..21 selects name 1.
int NameNumber(double draw) { return (draw >= 2 && draw <= 21) ? static_cast<int>(draw) : 1; }

struct Note {
    double note, duration_ms, soundSet;
};
const Note kIntroTune[] = {{200, 140, 0}, {249, 140, 10}, {300, 140, 10}, {150, 140, 10}, {200, 200, 10}};
const Note kRulesTune[] = {{500, 90, 5}, {600, 90, 10}, {720, 90, 10}, {360, 90, 10}, {500, 300, 10}};
const Note kRecordFanfare[] = {{200, 380, 0},  {270, 380, 10}, {200, 190, 10}, {335, 190, 10}, {270, 190, 10},
                               {200, 190, 10}, {270, 380, 10}, {270, 380, 10}, {300, 190, 10}, {335, 190, 10},
                               {300, 190, 10}, {255, 190, 10}, {270, 380, 10}, {270, 380, 10}};

template <std::size_t N>
void PlayTune(const Note (&tune)[N]) {
    for (const Note& n : tune) PlaySound({n.note}, n.duration_ms, n.soundSet);
}

// Points of the routine. The positive ones are the return codes that GOSUB pushes (the
// line numbers of the source); the negative ones are only ever jumped to.
enum Point : int32_t {
    kAfterSetGirl = 120,  // GOSUB short pause
    kAfterRecord = 230,   // GOSUB signal
    kRulesSecond = 830,
    kRulesThird = 840,
    kRulesFourth = 850,
    kRulesFifth = 860,
    kRulesExample = 870,
    kRulesLast = 880,
    kTitlePoint = 100060,
    kAfterDrawBoy = 100110,  // GOSUB set boy
    kShowCouples = 100120,
    kShowCouple = 100130,
    kFirstQuestion = 100140,
    kAnswer = 100160,
    kReadOutCouple = 100210,
    kScorePoint = 100220,
    kContinuePoint = 100230,
    kGameCountPoint = 100250,
    kTimePoint = 100900,
    kAfterSetBoy = 200110,  // GOSUB draw name
    kLongestGamePoint = 200250,
    kAfterDrawGirl = 300110,  // GOSUB set girl

    kRules = -1,
    kNewGame = -2,
    kAddCouple = -3,
    kAsk = -4,
    kWrongAnswer = -5,
    kAfterGame = -6,
    kIntroTuneSub = -10,
    kRulesTuneSub = -11,
    kSignalSub = -12,
    kShortPauseSub = -13,
    kLongPauseSub = -14,
    kDrawNameSub = -15,
    kSetBoySub = -16,
    kSetGirlSub = -17,
    kRecordSub = -18,
    kEnd = -99,
};

bool IsReturnPoint(int32_t code) {
    switch (code) {
        case kAfterSetGirl:
        case kAfterRecord:
        case kRulesSecond:
        case kRulesThird:
        case kRulesFourth:
        case kRulesFifth:
        case kRulesExample:
        case kRulesLast:
        case kTitlePoint:
        case kAfterDrawBoy:
        case kShowCouples:
        case kShowCouple:
        case kFirstQuestion:
        case kAnswer:
        case kReadOutCouple:
        case kScorePoint:
        case kContinuePoint:
        case kGameCountPoint:
        case kTimePoint:
        case kAfterSetBoy:
        case kLongestGamePoint:
        case kAfterDrawGirl: return true;
        default: return false;
    }
}

Point Gosub(Point subroutine, Point returnPoint) {
    StackPush(returnPoint, gosubStack);
    return subroutine;
}

Point Return() {
    if (gosubStack == nullptr) return kEnd;
    StackPop(returnCode, gosubStack);
    return IsReturnPoint(returnCode) ? static_cast<Point>(returnCode) : kEnd;
}

void Print(const std::string& text) { PrintText(text, 0); }

std::string Couple(double i) {
    const auto n = static_cast<std::size_t>(i);
    return vars.boys[n] + vars.girls[n];
}

// Waits for one key: a click, then a click between polls until a key comes.
void KeyWait() {
    Click(19);
    do {
        Click(6);
        InKey(vars.answer);
    } while (vars.answer.empty());
}

bool BlankPressed() { return vars.answer == " "; }

void RecordCheck() {
    if (vars.record == 0) {
        vars.record = vars.level;  // a record of 0 counts as none: no tie at 0
    } else if (vars.record == vars.level) {
        for (vars.repeat = 1; vars.repeat <= 8; vars.repeat += 1)
            for (vars.sweep = 200; vars.sweep <= 1400; vars.sweep += 100) PlaySound({vars.sweep}, 15, 3);
        Print(kRecordTie);
    } else if (vars.record < vars.level) {
        PlayTune(kRecordFanfare);
        PrintText(kNewRecord, 2);
        PrintNumber(0, vars.record);
        vars.record = vars.level;
    }
}

void Summary() {
    Print(kLongestGame);
    const double r = vars.record;
    if (r >= 1 && r <= 4 && r == std::floor(r)) {
        Print(kPairsInWords[static_cast<std::size_t>(r)]);
    } else {
        PrintNumber(2, r);
        Print(kPairsAfterNumber);
    }
    for (vars.sweep = 3600; vars.sweep >= 50; vars.sweep -= 50) PlaySound({vars.sweep}, 25, 3);
}

}  // namespace

void RunDanceGame() {
    StackClear(gosubStack);
    returnCode = 0;
    RandomizeFromClock();
    vars = ProgramVariables{};

    vars.hour = ValText(LeftText(TimeText(), 2));
    if (vars.hour > 8 && vars.hour < 18)
        Print(kGoodDay);
    else if (vars.hour > 2 && vars.hour < 9)
        Print(kGoodMorning);
    else
        Print(kGoodEvening);

    Point point = Gosub(kIntroTuneSub, kTitlePoint);
    while (point != kEnd) {
        switch (point) {
            // ---- subroutines ----
            case kIntroTuneSub:
                PlayTune(kIntroTune);
                point = Return();
                break;
            case kRulesTuneSub:
                PlayTune(kRulesTune);
                point = Return();
                break;
            case kSignalSub:
                for (int i = 0; i < 10; ++i) Beep();
                point = Return();
                break;
            case kShortPauseSub:
                PlaySound({0}, 1000, 10);
                point = Return();
                break;
            case kLongPauseSub:
                PlaySound({0}, 2000, 10);
                point = Return();
                break;
            case kDrawNameSub:
                vars.draw = std::trunc(Rnd(1) * 21) + 1;
                point = Return();
                break;
            case kSetBoySub:
                vars.boys[static_cast<std::size_t>(vars.level)] = kBoys[NameNumber(vars.draw)];
                point = Return();
                break;
            case kSetGirlSub:
                vars.girls[static_cast<std::size_t>(vars.level)] = kGirls[NameNumber(vars.draw)];
                point = Return();
                break;
            case kRecordSub:
                RecordCheck();
                point = Gosub(kSignalSub, kTimePoint);
                break;
            case kTimePoint:
                PrintText(kTime, 2);
                PrintText(LeftText(TimeText(), 5), 0);
                point = Return();
                break;

            // ---- title and rules ----
            case kTitlePoint:
                Print(kTitle);
                Print(kRulesPrompt);
                KeyWait();
                point = BlankPressed() ? kNewGame : kRules;
                break;
            case kRules:
                Print(kRules1);
                point = Gosub(kRulesTuneSub, kRulesSecond);
                break;
            case kRulesSecond:
                Print(kRules2);
                point = Gosub(kSignalSub, kRulesThird);
                break;
            case kRulesThird:
                Print(kRules3);
                point = Gosub(kSignalSub, kRulesFourth);
                break;
            case kRulesFourth:
                Print(kRules4);
                point = Gosub(kSignalSub, kRulesFifth);
                break;
            case kRulesFifth:
                Print(kRules5);
                point = Gosub(kRulesTuneSub, kRulesExample);
                break;
            case kRulesExample:
                for (std::size_t i = 0; i < kExampleLines.size(); ++i) {
                    if (i) Beep();
                    Print(kExampleLines[i]);
                }
                point = Gosub(kSignalSub, kRulesLast);
                break;
            case kRulesLast:
                Print(kRulesAgain);
                KeyWait();
                point = BlankPressed() ? kNewGame : kRules;
                break;

            // ---- one game ----
            case kNewGame:
                vars.games += 1;
                vars.level = 0;
                point = kAddCouple;
                break;
            case kAddCouple: point = Gosub(kDrawNameSub, kAfterDrawBoy); break;
            case kAfterDrawBoy: point = Gosub(kSetBoySub, kAfterSetBoy); break;
            case kAfterSetBoy: point = Gosub(kDrawNameSub, kAfterDrawGirl); break;
            case kAfterDrawGirl: point = Gosub(kSetGirlSub, kAfterSetGirl); break;
            case kAfterSetGirl: point = Gosub(kShortPauseSub, kShowCouples); break;
            case kShowCouples:
                Print(kDanced);
                vars.index = 0;
                point = Gosub(kLongPauseSub, kShowCouple);
                break;
            case kShowCouple:
                Print(Couple(vars.index));
                vars.index += 1;
                if (vars.index <= vars.level) {
                    point = Gosub(kLongPauseSub, kShowCouple);
                } else {
                    ClearScreen();
                    point = Gosub(kLongPauseSub, kFirstQuestion);
                }
                break;
            case kFirstQuestion:
                if (vars.level == 0 && vars.games == 1) Print(kWriteCouple);
                vars.index = 0;
                point = kAsk;
                break;
            case kAsk: point = Gosub(kSignalSub, kAnswer); break;
            case kAnswer:
                Print(kBlank);
                InputItem(vars.answer, 0);
                if (vars.answer != Couple(vars.index)) {
                    point = kWrongAnswer;
                } else if (vars.level == kLastLevel) {
                    Print(kExhausted);
                    point = kAfterGame;
                } else {
                    vars.index += 1;
                    if (vars.index <= vars.level) {
                        point = kAsk;
                    } else {
                        Print(kCorrect);
                        vars.level += 1;
                        point = kAddCouple;
                    }
                }
                break;
            case kWrongAnswer:
                Print(kWrong);
                vars.index = 0;
                point = Gosub(kShortPauseSub, kReadOutCouple);
                break;
            case kReadOutCouple:
                Print(Couple(vars.index));
                vars.index += 1;
                point = vars.index <= vars.level ? Gosub(kShortPauseSub, kReadOutCouple) : kAfterGame;
                break;
            case kAfterGame: point = Gosub(kLongPauseSub, kScorePoint); break;
            case kScorePoint:
                PrintText(kScore, 2);
                PrintNumber(0, vars.level);
                point = Gosub(kRecordSub, kAfterRecord);
                break;
            case kAfterRecord: point = Gosub(kSignalSub, kContinuePoint); break;
            case kContinuePoint:
                Print(kContinuePrompt);
                KeyWait();
                point = BlankPressed() ? Gosub(kIntroTuneSub, kGameCountPoint) : kNewGame;
                break;

            // ---- summary ----
            case kGameCountPoint:
                PrintText(kGameCount, 2);
                PrintNumber(0, vars.games);
                point = Gosub(kSignalSub, kLongestGamePoint);
                break;
            case kLongestGamePoint:
                Summary();
                point = kEnd;
                break;
            case kEnd: break;
        }
    }
    StackClear(gosubStack);
}
