10 REM Dice duel.
20 REM You and the computer each roll a die; the higher roll wins the round.
30 REM Press any key to roll, Escape to stop. You hear one tick for every pip.
40 RANDOMIZE
50 W = 0 : L = 0 : ' the rounds you won and the rounds you lost
60 PRINT "Dice duel. Press a key to roll your die, Escape to stop."
70 K$ = INKEY$ : IF K$ = "" THEN 70
80 IF K$ = CHR$(27) THEN 300
90 Y = INT(RND * 6) + 1 : D = Y : GOSUB 400
100 PRINT "You rolled"; Y
110 M = INT(RND * 6) + 1 : D = M : GOSUB 400
120 PRINT "I rolled"; M
130 IF Y > M THEN W = W + 1 : PRINT "You win this round!" : SOUND 300, 150, 3 : SOUND 400, -1, 10
140 IF Y < M THEN L = L + 1 : PRINT "I win this round." : SOUND 200, 150, 3 : SOUND 150, -1, 10
150 IF Y = M THEN PRINT "A draw. Nobody wins this round."
160 PRINT "Press a key to roll again, Escape to stop."
170 GOTO 70
300 PRINT "You won"; W; "rounds and I won"; L; "rounds."
310 IF W > L THEN PRINT "You are the champion!"
320 IF W < L THEN PRINT "I am the champion this time."
330 IF W = L THEN PRINT "Nobody is the champion: we are even."
340 END
400 REM Roll D pips: CLICK 6 is a soft tick and a short quiet, so you can count them.
410 FOR J = 1 TO D : CLICK 6 : NEXT J
420 RETURN
