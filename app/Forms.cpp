#include "app/Forms.h"

#include "runtime/Host.h"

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
