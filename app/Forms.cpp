#include "app/Forms.h"

#include "app/Unit1.h"
#include "app/Unit3.h"
#include "app/Unit5.h"
#include "app/Unit7.h"
#include "input/Unit2.h"
#include "review/Unit6.h"
#include "runtime/Host.h"
#include "speech/Unit4.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;
TForm4* Form4 = nullptr;
TForm5* Form5 = nullptr;
TForm6* Form6 = nullptr;
TAboutbox* Aboutbox = nullptr;

void CreateForms() {
    Form1 = new TForm1;
    Form2 = new TForm2(Form1);
    runtimeHost.inputDialog = Form2;
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
    Form5 = new TForm5(Form1);
    Form6 = new TForm6(Form1);
    Aboutbox = new TAboutbox(Form1);
}
