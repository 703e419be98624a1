#pragma once
// The numbers of the program's own texts, by what each text is: Text(kTextOk) is "&OK" in
// the current language. The table itself is in ResourceLocalizer.cpp (1000 + N Czech,
// 2000 + N English, 3000 + N Slovak).

enum TextNumber : int {
    kTextLanguageName = 0,       // "English": the language's own name
    kTextProductName = 1,        // "Kvatra Basic Interpreter"
    kTextProgramMenu = 2,
    kTextStart = 3,
    kTextSettingsMenu = 4,
    kTextEnvironment = 5,
    kTextChangeApplies = 6,      // "Your changes will be applied after ..."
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
    kTextVoiceOff = 18,          // "The voice is turned off. ..."
    kTextVoiceSelected = 19,
    kTextSounds = 20,
    kTextSoundsSettings = 21,
    kTextUseVoice = 22,
    kTextEnterData = 23,
    kTextKeyNamesFile = 24,      // "english": the key-name file's name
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
    kTextNoVoices = 40,          // "Can't allow voice, no voices are available"
    kTextScreenFull = 41,
    kTextFileNotFound = 42,      // "Can't find the file"
    kTextVoiceNotFound = 43,     // "Can't find the voice specified in the ini file:"
    kTextRetype = 44,
    kTextExitProgram = 45,
    kTextBrailleKeyboard = 46,
    kTextTagline = 47,           // the About box's further label
    kTextProductInformation = 48,  // accessible names: the About box's panel,
    kTextProgramIcon = 49,         // its icon
    kTextComments = 50,            // and its comments
};
