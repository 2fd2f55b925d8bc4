<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="stage_tiles" tilewidth="32" tileheight="32" spacing="2" margin="1" tilecount="32" columns="8">
 <image source="../images/stage/stage_tiles.png" width="272" height="136"/>
 <tile id="0" type="ground_top_left"/>
 <tile id="1" type="ground_top"/>
 <tile id="2" type="ground_top_right"/>
 <tile id="3" type="ground"/>
 <tile id="4" type="ground_pebbles"/>
 <tile id="5" type="ground_left"/>
 <tile id="6" type="ground_right"/>
 <tile id="7" type="ground_bottom"/>
 <tile id="8" type="block"/>
 <tile id="9" type="block_top"/>
 <tile id="10" type="stone_top"/>
 <tile id="11" type="stone"/>
 <tile id="12" type="platform_left"/>
 <tile id="13" type="platform"/>
 <tile id="14" type="platform_right"/>
 <tile id="15" type="pillar"/>
 <tile id="16" type="spikes_up"/>
 <tile id="17" type="spikes_down"/>
 <tile id="18" type="lava_top"/>
 <tile id="19" type="lava"/>
 <tile id="20" type="fire_brick"/>
 <tile id="21" type="spikes_left"/>
 <tile id="22" type="spikes_right"/>
 <tile id="23" type="hazard_stripe"/>
 <tile id="24" type="grass_tuft"/>
 <tile id="25" type="flower"/>
 <tile id="26" type="rock"/>
 <tile id="27" type="arrow_sign"/>
 <tile id="28" type="kick_post"/>
 <tile id="29" type="jet_post"/>
 <tile id="30" type="goal_post"/>
</tileset>
