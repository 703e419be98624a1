#pragma once
// The built-in functions of the BASIC program: RND and RANDOMIZE, TIME$, LEFT$, VAL.

#include <string>

extern double savedRandom;

// x > 0: the next number in [0, 1), and the one after it is kept for x = 0; x = 0 (or not
// a number): the kept one; x < 0: reseeds from the clock and gives 0.
double Rnd(double x);
void RandomizeFromClock();  // seeds the generator from the clock
std::string TimeText();     // "HH MM SS "
std::string LeftText(const std::string& text, double count);
// With "%" in the text: every "%" becomes "$" and the text is read as a 32-bit integer
// ("$" introduces hex digits); an invalid one throws KvError "'<text>' is not a valid
// integer value". Otherwise a decimal number with "." that fills the whole text, else 0.
double ValText(const std::string& text);
// Whether VAL reads the text as a number, not as the 0 it gives for a text that is none.
bool IsValNumber(const std::string& text);
