#pragma once
// The seven windows, created once at start-up in this order and alive until the end.

class TForm1;     // main window (app/Unit1.h)
class TForm2;     // input dialog (input/Unit2.h)
class TForm3;     // environment dialog (app/Unit3.h)
class TForm4;     // voice settings (speech/Unit4.h)
class TForm5;     // sound settings (app/Unit5.h)
class TForm6;     // virtual screen (review/Unit6.h)
class TAboutbox;  // About box (app/Unit7.h)

extern TForm1* Form1;
extern TForm2* Form2;
extern TForm3* Form3;
extern TForm4* Form4;
extern TForm5* Form5;
extern TForm6* Form6;
extern TAboutbox* Aboutbox;

// Creates the seven windows in their order (the main window first).
void CreateForms();
