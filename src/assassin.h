// The player character.
#ifndef ESKERWYN_ASSASSIN_H
#define ESKERWYN_ASSASSIN_H

class Assassin {
public:
    Assassin();
    // Announces the sneak; nothing else in the game looks at it.
    void sneak();
    bool get_sneak() const;

private:
    bool sneaking;
};

#endif
