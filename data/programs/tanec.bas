10 REM ==============================================================
20 REM  HRA TANEC - the dance memory game (in Slovak)
30 REM  The computer introduces dancing couples, one more each round.
40 REM  The player writes every couple back, in order, after the
50 REM  signal (ten beeps). One mistake ends the game; the score is
60 REM  the number of couples written correctly in the last round.
70 REM ==============================================================
80 REM Variables:
90 REM   P   games begun in this run
100 REM   L   number of the last couple (0 = one couple)
110 REM   I   the couple being shown or asked
120 REM   R   the best score of this run (0 = none yet)
130 REM   D   a random name number, 1..21
140 REM   H   the hour of day, for the greeting
150 REM   K, S  loop counters of the signal and the tunes
160 REM   A$  the last key pressed or the last answer typed
170 REM   B$(), G$()  the boy and the girl of each couple
180 REM   N$(), M$()  the 21 boys' and the 21 girls' names
182 REM   R$  the record as a text
184 REM The game writes its numbers without blanks and puts them at its own
186 REM columns: MID$(STR$(N), 2) and TAB do that here. INPUT "", A$ asks
188 REM with no question mark and leaves the answer off the screen.
190 REM
200 DIM B$(100), G$(100), N$(21), M$(21)
210 N$(1) = "adam " : N$(2) = "braňo " : N$(3) = "cyril " : N$(4) = "dušan "
220 N$(5) = "emil " : N$(6) = "filip " : N$(7) = "gusto " : N$(8) = "hubert "
230 N$(9) = "ivan " : N$(10) = "jozef " : N$(11) = "karol " : N$(12) = "laco "
240 N$(13) = "milan " : N$(14) = "norbert " : N$(15) = "ondrej " : N$(16) = "peter "
250 N$(17) = "rudo " : N$(18) = "stano " : N$(19) = "tomáš " : N$(20) = "vlado "
260 N$(21) = "zdeno "
270 M$(1) = "s alenou" : M$(2) = "s boženou" : M$(3) = "s cecíliou" : M$(4) = "s darinou"
280 M$(5) = "s evou" : M$(6) = "s františkou" : M$(7) = "s gabikou" : M$(8) = "s helenou"
290 M$(9) = "s ivetou" : M$(10) = "s jarmilou" : M$(11) = "s katarínou" : M$(12) = "s lujzou"
300 M$(13) = "s máriou" : M$(14) = "s natašou" : M$(15) = "s olgou" : M$(16) = "s pavlou"
310 M$(17) = "s renatou" : M$(18) = "so svetlanou" : M$(19) = "s tamarou" : M$(20) = "s vierou"
320 M$(21) = "so zuzanou"
330 REM
400 REM ---- greeting by the time of day ----
410 RANDOMIZE
420 H = VAL(LEFT$(TIME$, 2))
430 IF H > 8 AND H < 18 THEN PRINT "dobrý ďeň;" : GOTO 460
440 IF H > 2 AND H < 9 THEN PRINT "dobré ráno;" : GOTO 460
450 PRINT "dobrý večer;"
460 GOSUB 2000
500 REM ---- title: any key but the blank plays the rules ----
510 PRINT ";hra taňec."
520 PRINT ";keď chceš pravidlá stlač hociktorú klávesu okrem medzerníka."
530 GOSUB 2600
540 IF A$ = " " THEN 800
600 REM ---- the rules ----
610 PRINT ";stručné pravidlá."
620 GOSUB 2100
630 PRINT ";táto hra precvičí tvoju pameť na mená."
640 GOSUB 2200
650 PRINT ";na začiatku predstavím jeden taňečný pár. tvojou úlohou buďe napísať mená oboch taňečníkov. k napísaňiu ťa vyzve takýto signál."
660 GOSUB 2200
670 PRINT ";keď mená napíšeš správňe pridám ďalší pár."
680 GOSUB 2200
690 PRINT ";príklad zapísaňia taňečného páru:"
700 GOSUB 2100
710 REM how a couple is typed, a beep between the parts
720 PRINT ";jozef,;" : BEEP : PRINT ";,medzerník,;" : BEEP : PRINT ";,s, alebo ,so,;"
730 BEEP : PRINT ";,medzerník,;" : BEEP : PRINT ";,zuzanou,;"
740 BEEP : PRINT ";,pravá horná klávesa."
750 GOSUB 2200
760 PRINT ";keď chceš ešťe raz zopakovať pravidlá, stlač hociktorú klávesu okrem medzerníka."
770 GOSUB 2600
780 IF A$ <> " " THEN 610
800 REM ---- a new game starts with one couple ----
810 P = P + 1
820 L = 0
830 REM ---- one more couple: a random boy and a random girl ----
840 GOSUB 2400 : B$(L) = N$(D)
850 GOSUB 2400 : G$(L) = M$(D)
860 GOSUB 2300
870 REM show all the couples, then clear them off the screen
880 PRINT ";na zábave tancovali:"
890 FOR I = 0 TO L
900 GOSUB 2350
910 PRINT B$(I) + G$(I)
920 NEXT I
930 CLS
940 GOSUB 2350
950 IF L = 0 AND P = 1 THEN PRINT "zapíš pár."
1000 REM ---- ask for the couples in order ----
1010 I = 0
1020 GOSUB 2200
1030 PRINT " "
1040 INPUT "", A$
1050 IF A$ <> B$(I) + G$(I) THEN 1200
1060 IF L = 100 THEN PRINT ";vyčerpal si všetky možnosti!" : GOTO 1300
1070 I = I + 1
1080 IF I <= L THEN 1020
1090 PRINT ";správňe!"
1100 L = L + 1
1110 GOTO 830
1200 REM ---- a mistake: read out all the couples ----
1210 PRINT ";chyba! správna odpoveď je:"
1220 FOR I = 0 TO L
1230 GOSUB 2300
1240 PRINT B$(I) + G$(I)
1250 NEXT I
1300 REM ---- the end of a game: score, record, time ----
1310 GOSUB 2350
1320 PRINT "počet správnych odpovedí,"; TAB(26); MID$(STR$(L), 2)
1330 GOSUB 3000
1340 GOSUB 2200
1350 PRINT ";keď chceš pokračovať v hre stlač hociktorú klávesu okrem medzerníka."
1360 GOSUB 2600
1370 IF A$ <> " " THEN 800
1400 REM ---- the blank ends the run: the summary ----
1410 GOSUB 2000
1420 PRINT ";počet hier"; TAB(16); MID$(STR$(P), 2)
1430 GOSUB 2200
1440 PRINT ";najdlhšia hra"
1450 IF R = 1 THEN PRINT "jeden správňe zapísaný pár." : GOTO 1500
1460 IF R = 2 THEN PRINT "dva správňe zapísané páry." : GOTO 1500
1470 IF R = 3 THEN PRINT "tri správňe zapísané páry." : GOTO 1500
1480 IF R = 4 THEN PRINT "štyri správňe zapísané páry." : GOTO 1500
1490 R$ = MID$(STR$(R), 2) : PRINT R$; TAB(8 + 6 * (LEN(R$) = 1)); "správňe zapísaných párov."
1500 REM a falling sweep to say goodbye
1510 FOR S = 3600 TO 50 STEP -50
1520 SOUND S, 25, 3
1530 NEXT S
1540 END
1990 REM
2000 REM ==== subroutine: the opening tune ====
2010 SOUND 200, 140, 0 : SOUND 249, 140, 10 : SOUND 300, 140, 10
2020 SOUND 150, 140, 10 : SOUND 200, 200, 10
2030 RETURN
2100 REM ==== subroutine: the tune of the rules ====
2110 SOUND 500, 90, 5 : SOUND 600, 90, 10 : SOUND 720, 90, 10
2120 SOUND 360, 90, 10 : SOUND 500, 300, 10
2130 RETURN
2200 REM ==== subroutine: the signal, ten beeps ====
2210 FOR K = 1 TO 10
2220 BEEP
2230 NEXT K
2240 RETURN
2300 REM ==== subroutine: a short pause, one second of silence ====
2310 SOUND 0, 1000, 10
2320 RETURN
2350 REM ==== subroutine: a long pause, two seconds of silence ====
2360 SOUND 0, 2000, 10
2370 RETURN
2400 REM ==== subroutine: draw a name number D, 1..21 ====
2410 D = INT(RND(1) * 21) + 1
2420 RETURN
2600 REM ==== subroutine: wait for a key, it goes to A$ ====
2610 CLICK 19
2620 CLICK 6 : A$ = INKEY$ : IF A$ = "" THEN 2620
2630 RETURN
3000 REM ==== subroutine: the record, then the time ====
3010 REM the first score of a run becomes the record silently
3020 IF R = 0 THEN R = L : GOTO 3200
3030 IF R = L THEN 3100
3040 IF R > L THEN 3200
3050 REM a new record: a fanfare and the old record
3060 SOUND 200, 380, 0 : SOUND 270, 380, 10 : SOUND 200, 190, 10 : SOUND 335, 190, 10
3070 SOUND 270, 190, 10 : SOUND 200, 190, 10 : SOUND 270, 380, 10 : SOUND 270, 380, 10
3080 SOUND 300, 190, 10 : SOUND 335, 190, 10 : SOUND 300, 190, 10 : SOUND 255, 190, 10
3090 SOUND 270, 380, 10 : SOUND 270, 380, 10
3092 PRINT "nový rekord. doterajší bol"; TAB(32); MID$(STR$(R), 2)
3094 R = L
3096 GOTO 3200
3100 REM the record equalled: eight rising sweeps
3110 FOR K = 1 TO 8
3120 FOR S = 200 TO 1400 STEP 100
3130 SOUND S, 15, 3
3140 NEXT S
3150 NEXT K
3160 PRINT "vyrovnaňie doterajšieho rekordu."
3200 GOSUB 2200
3210 PRINT ";čas:,;"; TAB(8); LEFT$(TIME$, 5)
3220 RETURN
