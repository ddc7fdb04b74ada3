// What has happened in the rooms, and the scenes that play there.
#ifndef ESKERWYN_BOX_H
#define ESKERWYN_BOX_H

class Box {
public:
    Box();

    // The chest at (2, 0): Examine, Open, Pick Lock, Back.
    void key();
    // The sealed dungeon door at (2, 4): Examine, Speak, Open, Pick Lock,
    // Back.
    void damsel();
    // The creatures: the kill scene the first time, then what is left.
    void gobliiin();
    void minitaur();
    void blackKnight();
    // The finale, the afterword and the sequel, over four screens.
    void king();

    bool hasKey;
    bool chestUnlocked;
    bool damselFreed;
    bool doorOpened;
    bool gobliiinDead;
    bool minitaurDead;
    bool blackKnightDead;
};

#endif
