10 REM Guess the number.
20 REM The computer thinks of a number from 1 to 100 and you guess it.
30 REM After every guess it tells you: too low, too high, or right.
40 RANDOMIZE
50 REM S is the secret number, T counts your guesses.
60 S = INT(RND * 100) + 1
70 T = 0
80 PRINT "I am thinking of a number from 1 to 100. Can you guess it?"
90 INPUT "Your guess"; G
100 REM INPUT asks again by itself when the answer is not a number.
110 IF G < 1 OR G > 100 THEN PRINT "From 1 to 100, please." : GOTO 90
120 T = T + 1
130 IF G < S THEN PRINT "Too low." : SOUND 150, 200, 1 : GOTO 90
140 IF G > S THEN PRINT "Too high." : SOUND 400, 200, 1 : GOTO 90
150 REM Right: a little tune going up, then the number of guesses.
160 FOR N = 200 TO 400 STEP 50
170 SOUND N, 100, 1
180 NEXT N
190 PRINT "Right! My number was" + STR$(S) + "."
200 IF T = 1 THEN PRINT "You got it at the first guess!" ELSE PRINT "You needed" + STR$(T) + " guesses."
210 INPUT "Play again? Type y for yes or n for no"; A$
220 IF A$ = "y" OR A$ = "Y" THEN 60
230 PRINT "Thank you for playing. Goodbye!"
