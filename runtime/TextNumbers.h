#pragma once
// The numbers of the program's own texts, by what each text is: Text(kTextOk) is "&OK" in
// the current language. The table itself is in TextTable.cpp (1000 + N Czech,
// 2000 + N English, 3000 + N Slovak).

enum TextNumber : int {
    kTextLanguageName = 0,  // "English": the language's own name
    kTextProductName = 1,   // "Kvatra Basic Interpreter"
    kTextProgramMenu = 2,
    kTextStart = 3,
    kTextSettingsMenu = 4,
    kTextEnvironment = 5,
    kTextChangeApplies = 6,  // "Your changes will be applied after ..."
    kTextOk = 7,
    kTextCancel = 8,
    kTextLanguage = 9,
    kTextEnvironmentSettings = 10,
    kTextVoiceSettings = 11,
    kTextVoices = 12,
    kTextPitch = 13,
    kTextSpeed = 14,
    kTextVoiceVolume = 15,
    kTextChooseVoice = 16,
    kTextClose = 17,
    kTextVoiceOff = 18,  // "The voice is turned off. ..."
    kTextVoiceSelected = 19,
    kTextSounds = 20,
    kTextSoundsSettings = 21,
    kTextUseVoice = 22,
    kTextEnterData = 23,
    kTextKeyNamesFile = 24,  // "english": the key-name file's name
    kTextReady = 25,
    kTextScreen = 26,
    kTextUseSapi5 = 27,
    kTextSoundVolume = 28,
    kTextEmptyLine = 29,
    kTextEndOfScreen = 30,
    kTextLine = 31,
    kTextColumn = 32,
    kTextExit = 33,
    kTextHelpMenu = 34,
    kTextAboutMenu = 35,
    kTextAbout = 36,
    kTextVersion = 37,
    kTextVoice = 38,
    kTextKvatraSounds = 39,
    kTextNoVoices = 40,  // "Can't allow voice, no voices are available"
    kTextScreenFull = 41,
    kTextFileNotFound = 42,   // "Can't find the file"
    kTextVoiceNotFound = 43,  // "Can't find the voice specified in the ini file:"
    kTextRetype = 44,
    kTextExitProgram = 45,
    kTextBrailleKeyboard = 46,
    kTextTagline = 47,             // the About box's further label
    kTextProductInformation = 48,  // accessible names: the About box's panel,
    kTextProgramIcon = 49,         // its icon
    kTextComments = 50,            // and its comments
    // The BASIC interpreter: the Program menu's Open and Stop, the program list, the
    // number request of INPUT, and the messages of a program that fails to load or run
    // (%1 and %2 stand for the line number and the detail).
    kTextOpen = 51,
    kTextStop = 52,
    kTextOpenProgram = 53,
    kTextBuiltinGame = 54,
    kTextStopped = 55,
    kTextTypeNumber = 56,
    kTextSyntaxError = 57,
    kTextErrorInLine = 58,
    kTextExpected = 59,
    kTextExpressionExpected = 60,
    kTextVariableExpected = 61,
    kTextLineNumberExpected = 62,
    kTextLineOrder = 63,
    kTextNoSuchLine = 64,
    kTextUnknownStatement = 65,
    kTextUnclosedText = 66,
    kTextUnexpected = 67,
    kTextCannotRead = 68,
    kTextDivisionByZero = 69,
    kTextReturnWithoutGosub = 70,
    kTextIndexOutsideDim = 71,
    kTextTypeMismatch = 72,
    kTextNextWithoutFor = 73,
    kTextForWithoutNext = 74,
    kTextAlreadyDimensioned = 75,
    kTextInvalidArgument = 76,
    kTextGosubTooDeep = 77,
    kTextTextTooLong = 78,
    kTextArrayTooBig = 79,
    kTextStepLimit = 80,
    kTextTooDeeplyNested = 81,
    kTextNothingAfter = 82,   // "nothing after %1": THEN or ELSE with nothing to do
    kTextRedoFromStart = 83,  // INPUT got a text where a number belongs
    kTextOutOfData = 84,
    kTextUndefinedFunction = 85,
    kTextInputEnded = 86,  // the terminal mode's standard input ended during INPUT
    kTextDataNotNumber = 87,
    kTextOutOfMemory = 88,          // a program's arrays and texts over their budget
    kTextLiteralTooLong = 89,       // a text constant longer than a text may be
    kTextUnexpectedCharacter = 90,  // %1: the code of a character that shows as nothing
    // The memory image's file (%1 its name): one this program did not write stays as it is.
    kTextRamNotAnImage = 91,  // %2: its size in bytes
    kTextRamIsFolder = 92,
    kTextRamKept = 93,
    kTextRamNotSaved = 94,  // %2: why, in the words of the error box
    kTextBrailleDisplay = 95,
    // The debugger's list of the variables a statement uses: "A is 5, B$ is hello".
    kTextVariableIs = 96,  // %1 the variable, %2 its value
    kTextListSeparator = 97,
    // The program editor: its menus and what it says; the talking question and input.
    kTextEdit = 98,
    kTextNew = 99,
    kTextProgramEditor = 100,  // the editor window's caption
    kTextProgramText = 101,    // the accessible name of its text
    kTextFileMenu = 102,
    kTextSave = 103,
    kTextSaveAs = 104,
    kTextLinesMenu = 105,
    kTextGoToLine = 106,
    kTextNumberLines = 107,
    kTextBreakpoint = 108,
    kTextPosition = 109,
    kTextLineOfLines = 110,  // F2: the caret's line of all lines
    kTextBreakpointSet = 111,
    kTextBreakpointRemoved = 112,
    kTextLineHasNoNumber = 113,
    kTextLineNumberQuestion = 114,
    kTextNoRoomForNumbers = 115,
    kTextLinesNumbered = 116,
    kTextAllLinesNumbered = 117,
    kTextSaved = 118,
    kTextSavedOwnCopy = 119,
    kTextCannotSave = 120,  // %2: why
    kTextProgramNameQuestion = 121,
    kTextBadProgramName = 122,
    kTextCancelled = 123,
    kTextSaveChanges = 124,  // asked on closing with changes
    kTextYes = 125,
    kTextNo = 126,
    kTextNewProgram = 127,
    kTextQuestion = 128,  // the talking question's caption
    // The editor's debugger.
    kTextNotPaused = 129,
    kTextNoVariables = 130,
    kTextVariableName = 131,
    kTextNoSuchVariable = 132,
};
