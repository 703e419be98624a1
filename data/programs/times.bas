10 REM Times-table quiz.
20 REM Ten questions from the times tables 2 to 10. Type the answer and press Enter.
30 REM Every right answer scores a point; the score comes at the end.
40 RANDOMIZE
50 Q = 10 : ' how many questions
60 P = 0 : ' the points scored so far
70 PRINT "Times-table quiz." + STR$(Q) + " questions. Here we go!"
80 FOR I = 1 TO Q
90 A = INT(RND * 9) + 2
100 B = INT(RND * 9) + 2
110 PRINT "Question" + STR$(I) + ": what is" + STR$(A) + " times" + STR$(B) + "?"
120 REM R = -1 first, so an empty answer is never taken for the last one.
130 R = -1
140 INPUT R
150 IF R = A * B THEN P = P + 1 : PRINT "Right!" : SOUND 262, 150, 5 : SOUND 330, -1, 10 ELSE GOSUB 500
160 NEXT I
170 PRINT "You scored" + STR$(P) + " out of" + STR$(Q) + "."
180 IF P = Q THEN PRINT "Excellent! All of them right!" : END
190 IF P * 10 >= Q * 7 THEN PRINT "Well done!" ELSE PRINT "Keep practising!"
200 END
500 REM A wrong answer: say the right one.
510 PRINT "Not quite." + STR$(A) + " times" + STR$(B) + " is" + STR$(A * B) + "."
520 SOUND 110, 300, 5
530 RETURN
