10 REM Little piano.
20 REM The keys a s d f g h j k play the scale from middle C up to the next C.
30 REM The keys 0 to 9 choose one of the ten sound sets. Escape or q ends.
40 REM A note n sounds at 2 times n hertz: note 131 is about 262 Hz, the middle C.
50 DIM N(8)
60 N(1) = 131 : N(2) = 147 : N(3) = 165 : N(4) = 175
70 N(5) = 196 : N(6) = 220 : N(7) = 247 : N(8) = 262
80 KEYS$ = "asdfghjk"
90 S = 1
100 PRINT "Little piano. Play with the keys a, s, d, f, g, h, j and k."
110 PRINT "The keys 0 to 9 change the sound. Escape or q ends."
120 REM Wait for a key: INKEY$ gives an empty text until a key comes.
130 K$ = INKEY$
140 IF K$ = "" THEN 130
150 IF K$ = CHR$(27) THEN 300
160 REM A capital letter (Shift or Caps Lock) plays like the small one.
170 IF ASC(K$) >= 65 AND ASC(K$) <= 90 THEN K$ = CHR$(ASC(K$) + 32)
180 IF K$ = "q" THEN 300
190 IF K$ >= "0" AND K$ <= "9" THEN S = VAL(K$) : PRINT "Sound " + K$ : GOTO 130
200 REM Find the key in KEYS$; its place is the number of the note.
210 FOR I = 1 TO LEN(KEYS$)
220 IF K$ = MID$(KEYS$, I, 1) THEN SOUND N(I), 400, S
230 NEXT I
240 GOTO 130
300 PRINT "The piano is closed. Goodbye!"
310 END
